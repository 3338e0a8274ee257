"""The Python module: its calling convention and info, saved episodes
replayed through the program, snapshots, sticky keys, steps of several
phases, idle starts, playing on, and batches that play as Envs on their
own."""
import json
import os
import random
import subprocess
from pathlib import Path

import numpy as np
import pytest

import varlok

BINARY = os.environ.get("VARLOK_BINARY")
START_1 = (Path(__file__).resolve().parents[1] / "replay" / "start-1.hiscore").read_bytes()


def play(env, actions, seed=0):
    """Resets and steps until the episode ends or the actions run out;
    returns every observation and every step's result."""
    obs, info = env.reset(seed=seed)
    seen = [obs]
    results = []
    for action in actions:
        obs, reward, terminated, truncated, info = env.step(action)
        info.get("episode", {}).pop("t", None)  # real time, never the same
        seen.append(obs)
        results.append((reward, terminated, truncated, info))
        if terminated or truncated:
            break
    return seen, results


def random_actions(seed, count=5000):
    r = random.Random(seed)
    return [r.randrange(4) for _ in range(count)]


def same(a, b):
    return len(a) == len(b) and all(np.array_equal(x, y) for x, y in zip(a, b))


def as_observation(line, fields):
    """A phase line of the trace, flattened as an observation with the
    bookkeeping is."""
    obs = np.zeros(86, dtype=np.float32)
    for name, place in fields.items():
        value = line[name]
        if name == "lastKey":
            value = ord(value) if value else 0
        if isinstance(place, slice):
            flat = np.ravel(value)
            obs[place.start:place.start + len(flat)] = flat
        else:
            obs[place] = value
    return obs


def test_reset_and_step_follow_the_usual_convention():
    env = varlok.Env(seconds=30, max_episode_steps=3)
    fields = varlok.FIELDS
    assert env.fields == fields and "poll" not in fields and "cannonX" in fields
    obs, info = env.reset()
    assert obs.dtype == np.float32 and obs.shape == (81,)
    assert info == {"poll": 2, "lives": 5, "seconds": 30, "seed": 0}
    assert (obs[fields["cannonX"]], obs[fields["guns"]]) == (150, 5)
    assert list(obs[fields["bats"]][:4]) == [245, 54, 3, 2]
    results = [env.step(action)[1:] for action in (3, np.int64(3), np.array(3, dtype=np.uint8))]
    assert [r[1:3] for r in results] == [(False, False), (False, False), (False, True)]
    assert all(type(r[0]) is float and r[3]["poll"] > 2 and r[3]["lives"] == 5 for r in results)
    assert "episode" not in results[1][3]
    episode = results[2][3]["episode"]
    assert (episode["r"], episode["l"]) == (sum(r[0] for r in results), 3) and episode["t"] > 0
    assert env.steps == 3 and env.seed == 0 and env.lives == 5


def test_the_screen_is_a_read_only_view_of_the_machines_colour_numbers():
    env = varlok.Env()
    env.reset(seed=5)
    screen = env.screen
    assert screen.shape == (200, 320) and screen.dtype == np.uint8
    assert not screen.flags.writeable and not screen.flags.owndata
    assert set(np.unique(screen)) <= {0, 1, 2, 3}
    before = screen.copy()
    env.step(2)
    assert not np.array_equal(screen, before)  # the same view shows the screen as it stands
    with pytest.raises(ValueError):
        screen[0, 0] = 1


@pytest.mark.parametrize("seconds,hiscore,steps", [(41, START_1, None), (7, b"", 300)])
def test_a_saved_episode_replays_through_the_program(tmp_path, seconds, hiscore, steps):
    env = varlok.Env(seconds=seconds, hiscore=hiscore, max_episode_steps=steps, bookkeeping=True)
    seen, results = play(env, random_actions(seconds))
    screen = env.screen.copy()
    env.save_keys(tmp_path / "episode.keys")
    polls = results[-1][3]["poll"]
    (tmp_path / "HISCORE").write_bytes(hiscore)
    subprocess.run([BINARY, "--headless", "--keys", tmp_path / "episode.keys", "--hiscore", tmp_path / "HISCORE",
                    "--trace", tmp_path / "trace.jsonl", "--dump-screen", tmp_path / "screen.pgm",
                    "--max-polls", str(polls)], check=True)

    lines = [json.loads(line) for line in (tmp_path / "trace.jsonl").read_text().splitlines()]
    phases = [line for line in lines if line["t"] == "phase"]
    terminated = results[-1][1]
    # Every player phase as the trace shows it; at game over the episode shows
    # the state as game over left it.
    assert len(phases) == len(seen) - terminated
    for line, obs in zip(phases, seen):
        assert np.array_equal(as_observation(line, env.fields), obs), line["phase"]
    fields = env.fields
    if terminated:
        over = next(line for line in lines if line["t"] == "gameOver")
        assert (over["poll"], over["score"]) == (seen[-1][fields["poll"]], seen[-1][fields["score"]])
        assert results[-1][3]["lives"] == 0 and results[-1][3]["gun_lost"]
    assert sum(r[0] for r in results) == seen[-1][fields["score"]]
    assert lines[-1]["why"] == "maxPolls"
    assert (tmp_path / "screen.pgm").read_bytes() == b"P5\n320 200\n15\n" + screen.tobytes()
    assert (tmp_path / "HISCORE").read_bytes() == env.hiscore
    assert env.hiscore != hiscore or not terminated  # the score beat the one it started from


def test_a_snapshot_goes_on_as_the_original_even_in_another_env():
    env = varlok.Env(seconds=2, obs_type="palette")
    env.reset()
    for _ in range(1000):
        env.step(3)
    snapshot = env.clone()
    then = random_actions(1, 2000)

    def go_on(played):
        out = []
        for action in then:
            obs, reward, terminated, truncated, info = played.step(action)
            info.get("episode", {}).pop("t", None)  # real time, never the same
            out.append((obs, reward, terminated, truncated, info))
            if terminated:
                return out, played.hiscore

    unbroken = go_on(env)
    env.restore(snapshot)
    for other in random_actions(2, 300):
        if env.step(other)[2]:
            break
    env.restore(snapshot)
    elsewhere = varlok.Env(obs_type="palette")
    elsewhere.restore(snapshot)
    for restored in (go_on(env), go_on(elsewhere)):
        assert len(restored[0]) == len(unbroken[0]) and restored[1] == unbroken[1]
        for a, b in zip(restored[0], unbroken[0]):
            assert np.array_equal(a[0], b[0]) and a[1:] == b[1:]


def test_sticky_keys_give_the_same_episode_for_the_same_seed():
    actions = random_actions(3)
    runs = [play(varlok.Env(seconds=12, repeat_action_probability=0.25), actions, seed) for seed in (8, 8, 9)]
    assert same(runs[0][0], runs[1][0]) and runs[0][1] == runs[1][1]
    assert not same(runs[0][0], runs[2][0])
    # sticky is another name for it
    assert same(play(varlok.Env(seconds=12, sticky=0.25), actions, 8)[0], runs[0][0])


def test_a_step_of_four_phases_is_four_steps_of_one():
    actions = random_actions(4)
    four = varlok.Env(seconds=20, frameskip=4, repeat_action_probability=0.2)
    one = varlok.Env(seconds=20, repeat_action_probability=0.2)
    assert four.metadata["render_fps"] == one.metadata["render_fps"] / 4
    four.reset(seed=6)
    one.reset(seed=6)
    for step, action in enumerate(actions):
        obs, reward, terminated, truncated, info = four.step(action)
        total, lost = 0.0, False
        for _ in range(4):
            own, gained, own_terminated, _, own_info = one.step(action)
            total += gained
            lost = lost or own_info["gun_lost"]
            if own_terminated:
                break
        assert np.array_equal(obs, own) and reward == total and terminated == own_terminated, step
        assert info["poll"] == own_info["poll"] and info["gun_lost"] == lost
        if terminated:
            break
    assert terminated


def test_idle_starts_differ_by_seed_and_repeat_for_the_same():
    env = varlok.Env(seconds=5, noop_max=30)
    polls = [env.reset(seed=seed)[1]["poll"] for seed in range(40)]
    assert polls == [env.reset(seed=seed)[1]["poll"] for seed in range(40)]
    assert min(polls) >= 2 and max(polls) <= 32 and len(set(polls)) > 10


def test_playing_on_goes_through_game_over_into_the_next_game():
    env = varlok.Env(seconds=9, plays_on=True, bookkeeping=True)
    env.reset()
    games = 0
    for action in random_actions(9, 20000):
        obs, reward, terminated, truncated, info = env.step(action)
        assert not terminated and "episode" not in info
        if info["game_over"]:
            games += 1
            assert info["gun_lost"] and info["lives"] == 5 and obs[env.fields["game"]] == games + 1
            assert obs[env.fields["score"]] == 0
            if games == 2:
                break
    assert games == 2
    # A snapshot at the next game's first phase goes on as the original.
    snapshot = env.clone()
    after = [env.step(a)[0] for a in random_actions(10, 200)]
    env.restore(snapshot)
    assert same([env.step(a)[0] for a in random_actions(10, 200)], after)


def test_a_vector_env_plays_as_envs_on_their_own():
    n = 3
    options = dict(max_episode_steps=30, obs_type="grayscale", screen_size=84, repeat_action_probability=0.1)
    batch = varlok.VectorEnv(n, **options)
    assert batch.num_envs == n and batch.threads >= 1
    obs, info = batch.reset(seed=10)
    alone = [varlok.Env(**options) for _ in range(n)]
    first = [env.reset(seed=10 + i) for i, env in enumerate(alone)]
    assert all(np.array_equal(obs[i], first[i][0]) for i in range(n))
    ended = [False] * n
    episodes = 0
    for step in range(70):
        actions = np.array(random_actions(step, n))
        if step % 2:
            batch.send(actions)
            obs, rewards, terminated, truncated, info = batch.recv()
        else:
            obs, rewards, terminated, truncated, info = batch.step(actions)
        for i, env in enumerate(alone):
            if ended[i]:
                seed = env.seed + n
                own, reward, term, trunc, own_info = env.reset(seed=seed)[0], 0.0, False, False, {}
                assert info["_seed"][i] and info["seed"][i] == seed
            else:
                own, reward, term, trunc, own_info = env.step(actions[i])
            ended[i] = term or trunc
            assert np.array_equal(obs[i], own)
            assert (rewards[i], terminated[i], truncated[i]) == (reward, term, trunc)
            assert info["lives"][i] == env.lives
            if ended[i]:
                episodes += 1
                assert info["_episode"][i] and info["episode"]["l"][i] == 30
                assert info["episode"]["r"][i] == own_info["episode"]["r"]
    assert episodes >= n
    assert info["poll"].shape == (n,)


def test_a_vector_env_resets_the_environments_it_is_asked_to():
    batch = varlok.VectorEnv(3)
    batch.reset(seed=0)
    for _ in range(5):
        obs, *_ = batch.step([3, 3, 3])
    again, info = batch.reset(seed=[None, 40, None], options={"reset_mask": np.array([False, True, False])})
    assert np.array_equal(again[0], obs[0]) and np.array_equal(again[2], obs[2])
    assert np.array_equal(again[1], varlok.Env().reset(seed=40)[0])
    assert list(info["_seed"]) == [False, True, False] and info["seed"][1] == 40
    _, info = batch.reset()
    assert list(info["seed"]) == [3, 43, 5]  # each environment's next seed


def test_a_vector_env_saves_any_environments_game(tmp_path):
    batch = varlok.VectorEnv(2, seconds=30)
    batch.reset(seed=0)
    for action in random_actions(5, 50):
        batch.step([action, 3 - action])
    batch.save_keys(1, tmp_path / "second.keys")
    alone = varlok.Env(seconds=30)
    alone.reset(seed=1)
    for action in random_actions(5, 50):
        alone.step(3 - action)
    alone.save_keys(tmp_path / "alone.keys")
    assert (tmp_path / "second.keys").read_text() == (tmp_path / "alone.keys").read_text()
    with pytest.raises(IndexError, match="0 to 1"):
        batch.save_keys(2, tmp_path / "x.keys")
