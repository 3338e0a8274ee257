"""The Python module: its calling convention, saved episodes replayed through
the program, snapshots, sticky keys, batches, and bad arguments."""
import json
import os
import random
import resource
import subprocess
import sys
import textwrap
from pathlib import Path

import numpy as np
import pytest

import varlok

FIELDS = varlok.FIELDS
BINARY = os.environ["VARLOK_BINARY"]
START_1 = (Path(__file__).resolve().parents[1] / "replay" / "start-1.hiscore").read_bytes()


def play(env, actions, seed=0):
    """Resets and steps until the episode ends or the actions run out;
    returns every observation (copied) and every step's result."""
    obs, info = env.reset(seed=seed)
    seen = [copy(obs)]
    results = []
    for action in actions:
        obs, reward, terminated, truncated, info = env.step(action)
        seen.append(copy(obs))
        results.append((reward, terminated, truncated, info))
        if terminated or truncated:
            break
    return seen, results


def copy(obs):
    return {name: part.copy() for name, part in obs.items()} if isinstance(obs, dict) else obs.copy()


def random_actions(seed, count=5000):
    r = random.Random(seed)
    return [r.randrange(4) for _ in range(count)]


def as_observation(line):
    """A phase line of the trace, flattened as an observation is."""
    obs = np.zeros(varlok.OBSERVATION_SIZE)
    for name, place in FIELDS.items():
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
    env = varlok.Env(seconds=30, max_steps=3)
    obs, info = env.reset()
    assert obs.dtype == np.float64 and obs.shape == (varlok.OBSERVATION_SIZE,)
    assert info == {"poll": 2, "seconds": 30}
    assert (obs[FIELDS["cannonX"]], obs[FIELDS["guns"]], obs[FIELDS["lastKey"]]) == (150, 5, ord("."))
    assert list(obs[FIELDS["bats"]][:4]) == [245, 54, 3, 2]
    results = [env.step(action)[1:] for action in (3, np.int64(3), True)]
    assert [r[1:3] for r in results] == [(False, False), (False, False), (False, True)]
    assert all(type(r[0]) is float and r[3]["poll"] > 2 for r in results)
    assert env.steps == 3 and env.seed == 0


def test_the_screen_is_a_read_only_view_of_the_machines_colour_numbers():
    env = varlok.Env(screen=True)
    obs, _ = env.reset(seed=5)
    screen = obs["screen"]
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
    env = varlok.Env(seconds=seconds, hiscore=hiscore, screen=True, max_steps=steps)
    seen, results = play(env, random_actions(seconds))
    env.save_keys(tmp_path / "episode.keys")
    polls = results[-1][3]["poll"]
    (tmp_path / "HISCORE").write_bytes(hiscore)
    subprocess.run([BINARY, "--headless", "--keys", tmp_path / "episode.keys", "--hiscore", tmp_path / "HISCORE",
                    "--trace", tmp_path / "trace.jsonl", "--dump-screen", tmp_path / "screen.pgm",
                    "--max-polls", str(polls)], check=True)

    lines = [json.loads(line) for line in (tmp_path / "trace.jsonl").read_text().splitlines()]
    phases = [line for line in lines if line["t"] == "phase"]
    observed = [obs["state"] for obs in seen]
    terminated = results[-1][1]
    # Every player phase as the trace shows it; at game over the episode shows
    # the state as game over left it.
    assert len(phases) == len(observed) - terminated
    for line, obs in zip(phases, observed):
        assert np.array_equal(as_observation(line), obs), line["phase"]
    if terminated:
        over = next(line for line in lines if line["t"] == "gameOver")
        last = observed[-1]
        assert (over["poll"], over["score"]) == (last[FIELDS["poll"]], last[FIELDS["score"]])
    assert sum(r[0] for r in results) == observed[-1][FIELDS["score"]]
    assert lines[-1]["why"] == "maxPolls"
    assert (tmp_path / "screen.pgm").read_bytes() == b"P5\n320 200\n15\n" + seen[-1]["screen"].tobytes()
    assert (tmp_path / "HISCORE").read_bytes() == env.hiscore
    assert env.hiscore != hiscore or not terminated  # the score beat the one it started from


def test_a_snapshot_goes_on_as_the_original_even_in_another_env():
    env = varlok.Env(seconds=2, screen=True)
    env.reset()
    for _ in range(1000):
        env.step(3)
    snapshot = env.clone()
    then = random_actions(1, 2000)

    def go_on(played):
        out = []
        for action in then:
            obs, reward, terminated, truncated, info = played.step(action)
            out.append((obs["state"].copy(), obs["screen"].copy(), reward, terminated, truncated, info))
            if terminated:
                return out, played.hiscore

    unbroken = go_on(env)
    env.restore(snapshot)
    for other in random_actions(2, 300):
        if env.step(other)[2]:
            break
    env.restore(snapshot)
    elsewhere = varlok.Env(screen=True)
    elsewhere.restore(snapshot)
    for restored in (go_on(env), go_on(elsewhere)):
        assert len(restored[0]) == len(unbroken[0]) and restored[1] == unbroken[1]
        for a, b in zip(restored[0], unbroken[0]):
            assert np.array_equal(a[0], b[0]) and np.array_equal(a[1], b[1]) and a[2:] == b[2:]


def test_sticky_keys_give_the_same_episode_for_the_same_seed():
    actions = random_actions(3)
    runs = [play(varlok.Env(seconds=12, sticky=0.25), actions, seed) for seed in (8, 8, 9)]
    same = [np.array_equal(a, b) for a, b in zip(runs[0][0], runs[1][0])]
    assert all(same) and len(same) == len(runs[1][0])
    assert runs[0][1] == runs[1][1]
    assert not all(np.array_equal(a, b) for a, b in zip(runs[0][0], runs[2][0]))


def test_a_vector_env_plays_as_envs_on_their_own():
    n = 2
    batch = varlok.VectorEnv(n, max_steps=30, screen=True)
    obs, info = batch.reset(seed=10)
    alone = [varlok.Env(max_steps=30, screen=True) for _ in range(n)]
    first = [env.reset(seed=10 + i) for i, env in enumerate(alone)]
    assert all(np.array_equal(obs["state"][i], first[i][0]["state"]) for i in range(n))
    ended = [False] * n
    for step in range(70):
        actions = np.array(random_actions(step, n))
        obs, rewards, terminated, truncated, info = batch.step(actions)
        for i, env in enumerate(alone):
            if ended[i]:
                own, reward, term, trunc = env.reset(seed=env.seed + n)[0], 0.0, False, False
            else:
                own, reward, term, trunc, _ = env.step(actions[i])
            ended[i] = term or trunc
            assert np.array_equal(obs["state"][i], own["state"]) and np.array_equal(obs["screen"][i], own["screen"])
            assert (rewards[i], terminated[i], truncated[i]) == (reward, term, trunc)
    assert info["poll"].shape == (n,)


def test_a_save_that_does_not_fit_leaves_the_earlier_script_whole(tmp_path):
    """A disk that fills while a script is saved over an earlier one (a limit
    on the size of files here): the save fails with its reason, and the
    earlier script stays as it was, with nothing else left in its folder."""
    saved = tmp_path / "game.keys"
    code = textwrap.dedent("""\
        import random, sys, varlok
        env = varlok.Env(seconds=30)
        env.reset()
        actions = random.Random(1)
        for _ in range(50):
            env.step(actions.randrange(4))
        env.save_keys(sys.argv[1])
        env.save_keys(sys.argv[2])
        while not any(env.step(actions.randrange(4))[2:4]):
            pass
        try:
            env.save_keys(sys.argv[1])
        except OSError as error:
            print(error)
    """)
    out = subprocess.run([sys.executable, "-c", code, saved, tmp_path / "first.keys"], capture_output=True,
                         text=True, check=True,
                         preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (2048, 2048)))
    assert out.stdout == f"cannot write the key script {saved}: File too large\n"
    assert saved.read_bytes() == (tmp_path / "first.keys").read_bytes()
    assert sorted(os.listdir(tmp_path)) == ["first.keys", "game.keys"]


def finished():
    env = varlok.Env(max_steps=1)
    env.reset()
    env.step(0)
    return env


def started():
    env = varlok.Env()
    env.reset()
    return env


@pytest.mark.parametrize("call,error,words", [
    (lambda: started().step(4), ValueError, "unknown action 4"),
    (lambda: started().step(-1), ValueError, "unknown action -1"),
    (lambda: started().step("fire"), TypeError, ""),
    (lambda: started().step(1.0), TypeError, ""),
    (lambda: started().reset(seed=-1), ValueError, "not negative"),
    (lambda: started().reset(seed=2**64), ValueError, "below 2**64"),
    (lambda: varlok.Env(seconds=60), ValueError, "0 to 59"),
    (lambda: varlok.Env(sticky=1.5), ValueError, "sticky"),
    (lambda: varlok.Env(max_steps=0), ValueError, "max_steps"),
    (lambda: varlok.Env().step(0), RuntimeError, "reset()"),
    (lambda: varlok.Env().clone(), RuntimeError, "reset()"),
    (lambda: varlok.Env().save_keys("x.keys"), RuntimeError, "reset()"),
    (lambda: finished().step(0), RuntimeError, "over"),
    (lambda: started().save_keys("/nonexistent/folder/x.keys"), OSError,
     "cannot write the key script /nonexistent/folder/x.keys: No such file or directory"),
    (lambda: started().save_keys("/dev/full"), OSError, "cannot write the key script /dev/full: No space left on device"),
    (lambda: varlok.VectorEnv(0), ValueError, "at least 1"),
    (lambda: varlok.VectorEnv(2).step([0, 0]), RuntimeError, "reset()"),
])
def test_bad_arguments_raise_clear_errors(call, error, words):
    with pytest.raises(error) as raised:
        call()
    assert words in str(raised.value)


@pytest.mark.parametrize("actions,error,words", [
    ([0], ValueError, "one action for each of the 2"),
    ([0, 9], ValueError, "unknown action 9"),
    ([0.5, 1], TypeError, ""),
])
def test_a_vector_env_refuses_bad_actions(actions, error, words):
    batch = varlok.VectorEnv(2)
    batch.reset()
    with pytest.raises(error, match=words):
        batch.step(actions)
