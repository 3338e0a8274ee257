"""Snapshots that travel: a pickled snapshot restored in another process
plays on as the original, Envs pickle and deep-copy, a snapshot without the
sticky keys' generator leaves the Env its own, and bytes of another format,
damaged or cut short are refused, saying why."""
import copy
import pickle
import random
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import varlok

OPTIONS = dict(seconds=13, repeat_action_probability=0.25, bookkeeping=True, frame_stack=2)


def actions(seed, count):
    r = random.Random(seed)
    return [r.randrange(4) for _ in range(count)]


def go_on(env, then):
    """Every step's observation and result to game over or the actions' end."""
    seen = []
    for action in then:
        obs, reward, terminated, truncated, info = env.step(action)
        info.get("episode", {}).pop("t", None)  # real time, never the same
        seen.append((obs, reward, terminated, truncated, info))
        if terminated or truncated:
            break
    return seen


def same(a, b):
    return len(a) == len(b) and all(np.array_equal(x[0], y[0]) and x[1:] == y[1:] for x, y in zip(a, b))


def played(steps=400):
    env = varlok.Env(**OPTIONS)
    env.reset(seed=3)
    for action in actions(1, steps):
        env.step(action)
    return env


def test_a_pickled_snapshot_plays_on_in_another_process_as_the_original(tmp_path):
    env = played()
    (tmp_path / "snapshot.pickle").write_bytes(pickle.dumps(env.clone()))
    then = actions(2, 3000)
    unbroken = go_on(env, then)
    env.save_keys(tmp_path / "here.keys")
    code = textwrap.dedent(f"""\
        import pickle, sys, varlok
        env = varlok.Env(**{OPTIONS!r})
        env.restore(pickle.loads(open(sys.argv[1], "rb").read()))
        seen = []
        for action in {then!r}:
            obs, reward, terminated, truncated, info = env.step(action)
            info.get("episode", {{}}).pop("t", None)
            seen.append((obs, reward, terminated, truncated, info))
            if terminated or truncated:
                break
        env.save_keys(sys.argv[2])
        sys.stdout.buffer.write(pickle.dumps((seen, env.hiscore)))
    """)
    out = subprocess.run([sys.executable, "-c", code, tmp_path / "snapshot.pickle", tmp_path / "there.keys"],
                         capture_output=True, check=True).stdout
    elsewhere, hiscore = pickle.loads(out)
    assert unbroken[-1][2]  # to game over, and its high-score write
    assert same(elsewhere, unbroken) and hiscore == env.hiscore
    assert (tmp_path / "there.keys").read_text() == (tmp_path / "here.keys").read_text()


@pytest.mark.parametrize("copied", [copy.deepcopy, lambda env: pickle.loads(pickle.dumps(env))],
                         ids=["deepcopy", "pickle"])
def test_an_env_copies_with_its_game_seeds_and_generator(copied):
    env = played()
    env.np_random.random()
    twin = copied(env)
    assert type(twin) is varlok.Env and twin.observation_space.shape == env.observation_space.shape
    assert twin.np_random.random() == env.np_random.random()
    then = actions(4, 500)
    assert same(go_on(twin, then), go_on(env, then))
    assert twin.reset()[1]["seed"] == env.reset()[1]["seed"] == 4
    fresh = copied(varlok.Env(obs_type="rgb"))
    assert fresh.reset(seed=0)[0].shape == (200, 320, 3)


def test_a_snapshot_without_the_generator_leaves_the_env_its_own():
    source = played()
    snapshot = pickle.loads(pickle.dumps(source.clone(include_rng=False)))
    into = varlok.Env(**OPTIONS)
    into.reset(seed=77)
    twin = copy.deepcopy(into)
    into.restore(snapshot)
    twin.restore(source.clone(include_rng=False))
    then = actions(5, 300)
    mine = go_on(into, then)
    assert same(mine, go_on(twin, then))
    assert not same(mine, go_on(source, then))  # the source's own sticky keys went another way


def state_of(snapshot):
    return snapshot.__getstate__()


def loaded(data):
    snapshot = varlok.Snapshot.__new__(varlok.Snapshot)
    snapshot.__setstate__(data)
    return snapshot


def test_bytes_of_another_format_damaged_or_cut_short_are_refused():
    data = bytearray(state_of(played(50).clone()))
    assert loaded(bytes(data)) is not None
    later = bytearray(data)
    later[8] = 2  # the format, after the 8 bytes that name the kind
    cases = [(bytes(later), "a snapshot of format 2: this varlok reads format 1 only"),
             (bytes(data[:-1]) + bytes([data[-1] ^ 1]), "damaged"),
             (bytes(data[:len(data) // 2]), "damaged"),
             (b"VARLOKES", "not a snapshot"),
             (b"hello, world, this is no snapshot at all", "not a snapshot")]
    for bytes_, words in cases:
        with pytest.raises(ValueError, match=words):
            loaded(bytes_)
