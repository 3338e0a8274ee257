"""The module misused: arguments checked alike in Env and VectorEnv (no
fraction becomes an action, no bool a seed, a huge number is named as
given), options out of place, a save that does not fit, two threads on one
Env, and a large high-score file shared by a batch."""
import os
import resource
import subprocess
import sys
import textwrap
import threading

import numpy as np
import pytest

import varlok


def finished():
    env = varlok.Env(max_episode_steps=1)
    env.reset()
    env.step(0)
    return env


def started():
    env = varlok.Env()
    env.reset()
    return env


def started_batch():
    batch = varlok.VectorEnv(2)
    batch.reset()
    return batch


# Whatever is not an int, a NumPy integer or a 0-d integer array, as an
# action and as a seed.
NOT_WHOLE = [1.0, np.float32(1.7), np.float16(2.5), np.float64(0.0), np.array([1.9]), np.array(2.6),
             np.array([1]), np.complex64(1), True, np.bool_(True), "1", None, [1]]


@pytest.mark.parametrize("action", NOT_WHOLE, ids=repr)
def test_an_action_that_is_no_whole_number_is_refused_alike(action):
    env = started()
    before = env.steps
    with pytest.raises(TypeError, match="an action is an int, a NumPy integer or a 0-d integer array, not"):
        env.step(action)
    assert env.steps == before
    with pytest.raises(TypeError, match="an action is an int"):
        started_batch().step([0, action])


@pytest.mark.parametrize("seed", [s for s in NOT_WHOLE if s is not None], ids=repr)
def test_a_seed_that_is_no_whole_number_is_refused_alike(seed):
    with pytest.raises(TypeError, match="a seed is an int"):
        varlok.Env().reset(seed=seed)
    with pytest.raises(TypeError):
        varlok.VectorEnv(2).reset(seed=[seed, 0])


@pytest.mark.parametrize("action", [np.int8(3), np.uint64(2), np.array(1, dtype=np.int16), 0])
def test_whole_numbers_of_any_integer_type_are_actions(action):
    started().step(action)
    started_batch().step(np.array([action, action], dtype=np.asarray(action).dtype))


@pytest.mark.parametrize("call,error,words", [
    (lambda: started().step(4), ValueError, "unknown action 4:"),
    (lambda: started().step(-1), ValueError, "unknown action -1:"),
    (lambda: started().step(np.uint64(2**64 - 1)), ValueError, "unknown action 18446744073709551615:"),
    (lambda: started().step(2**70), ValueError, "unknown action 1180591620717411303424:"),
    (lambda: started().reset(seed=-1), ValueError, "not negative"),
    (lambda: started().reset(seed=2**64), ValueError, "seed 18446744073709551616: seeds are below 2**64"),
    (lambda: started().reset(seed=np.uint64(2**64 - 1)), None, ""),
    (lambda: varlok.Env(seconds=60), ValueError, "0 to 59"),
    (lambda: varlok.Env(seconds=1.5), TypeError, "seconds is an int"),
    (lambda: varlok.Env(repeat_action_probability=1.5), ValueError, "repeat_action_probability"),
    (lambda: varlok.Env(sticky="0.5"), TypeError, "sticky is a number"),
    (lambda: varlok.Env(sticky=0.1, repeat_action_probability=0.1), TypeError, "give one of them"),
    (lambda: varlok.Env(max_episode_steps=0), ValueError, "max_episode_steps 0"),
    (lambda: varlok.Env(frameskip=0), ValueError, "frameskip 0"),
    (lambda: varlok.Env(frameskip=True), TypeError, "frameskip is an int"),
    (lambda: varlok.Env(noop_max=-1), ValueError, "noop_max -1"),
    (lambda: varlok.Env(frame_stack=0), ValueError, "frame_stack 0"),
    (lambda: varlok.Env(obs_type="ram"), ValueError, "obs_type 'ram'"),
    (lambda: varlok.Env(obs_type="palette", screen_size=84), ValueError, "no average"),
    (lambda: varlok.Env(screen_size=84), ValueError, "not the state's"),
    (lambda: varlok.Env(obs_type="rgb", screen_size=(84, 400)), ValueError, "from 1x1"),
    (lambda: varlok.Env(obs_type="rgb", screen_size="84"), TypeError, "screen_size"),
    (lambda: varlok.Env(colour=1), TypeError, "colour is True or False"),
    (lambda: varlok.Env(hiscore="HISCORE"), TypeError, "hiscore is the high-score file's bytes"),
    (lambda: varlok.Env(screen=True), TypeError, "unknown option screen"),
    (lambda: varlok.Env().step(0), RuntimeError, "reset()"),
    (lambda: varlok.Env().clone(), RuntimeError, "reset()"),
    (lambda: varlok.Env().save_keys("x.keys"), RuntimeError, "reset()"),
    (lambda: varlok.Env().render(), None, ""),
    (lambda: varlok.Env(render_mode="rgb_array").render(), RuntimeError, "reset()"),
    (lambda: finished().step(0), RuntimeError, "over"),
    (lambda: varlok.Env(frame_stack=2).restore(started().clone()), RuntimeError, "another observation"),
    (lambda: started().save_keys("/nonexistent/folder/x.keys"), OSError,
     "cannot write the key script /nonexistent/folder/x.keys: No such file or directory"),
    (lambda: started().save_keys("/dev/full"), OSError, "cannot write the key script /dev/full: No space left on device"),
    (lambda: varlok.VectorEnv(0), ValueError, "num_envs 0"),
    (lambda: varlok.VectorEnv(2.0), TypeError, "num_envs is an int"),
    (lambda: varlok.VectorEnv(2, render_mode="human"), ValueError, "renders nothing"),
    (lambda: varlok.VectorEnv(2).step([0, 0]), RuntimeError, "reset()"),
    (lambda: varlok.VectorEnv(2).reset(options={"reset_mask": [True, False]}), RuntimeError, "every environment"),
    (lambda: varlok.VectorEnv(2).reset(options={"mask": [True, True]}), ValueError, "reset_mask only"),
    (lambda: varlok.VectorEnv(2).reset(seed=[1]), TypeError, "a seed for each of the 2"),
    (lambda: started_batch().reset(options={"reset_mask": [1, 0]}), TypeError, "True or False"),
    (lambda: started_batch().step([0]), ValueError, "one action for each of the 2"),
    (lambda: started_batch().step([0, 9]), ValueError, "unknown action 9"),
    (lambda: started_batch().step(np.array([0.5, 1])), TypeError, "whole numbers"),
    (lambda: started_batch().step(np.array([True, False])), TypeError, "whole numbers"),
    (lambda: started_batch().step(np.array([[1], [2]])), ValueError, "one action for each"),
    (lambda: started_batch().step("01"), TypeError, "one action for each"),
    (lambda: started_batch().recv(), RuntimeError, "no step was sent"),
])
def test_bad_arguments_raise_clear_errors(call, error, words):
    if error is None:
        call()
        return
    with pytest.raises(error) as raised:
        call()
    assert words in str(raised.value)


def test_a_step_sent_must_be_received_before_anything_else():
    batch = started_batch()
    batch.send([1, 2])
    for call in (lambda: batch.step([0, 0]), lambda: batch.send([0, 0]), lambda: batch.reset()):
        with pytest.raises(RuntimeError, match="receive it first"):
            call()
    assert batch.recv()[0].shape == (2, 81)
    batch.send([1, 2])
    batch.close()  # finishes the step sent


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


def test_two_threads_on_one_env_are_told_rather_than_crash():
    env = varlok.Env(obs_type="rgb")
    env.reset(seed=0)
    refused = []

    def steps():
        for _ in range(300):
            try:
                if env.step(3)[2]:
                    return
            except RuntimeError as error:
                refused.append(str(error))
                if "over" in str(error):
                    return

    threads = [threading.Thread(target=steps) for _ in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert refused and all(r == "the Env is in use by another thread" or "over" in r for r in refused)


def test_a_large_high_score_file_is_shared_by_a_batch():
    """50 MB of high-score file for 16 environments, every one of which has
    started an episode of its own: the batch holds the bytes once."""
    code = textwrap.dedent("""\
        import resource, varlok
        bytes_ = bytes(range(256)) * (50 * 4096)
        before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
        batch = varlok.VectorEnv(16, hiscore=bytes_)
        batch.reset(seed=0)
        for _ in range(20):
            batch.step([3] * 16)
        batch.save_keys(0, "/dev/null")
        print((resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before) // 1024)
    """)
    grown = int(subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout)
    assert grown < 150, f"{grown} MB more for the batch"


def test_without_numpy_the_import_fails_at_once_saying_so():
    out = subprocess.run([sys.executable, "-c", "import sys; sys.modules['numpy'] = None; import varlok"],
                         capture_output=True, text=True)
    assert out.returncode == 1
    assert out.stderr.splitlines()[-1].startswith(f"ImportError: varlok needs NumPy, which {sys.executable} cannot")
