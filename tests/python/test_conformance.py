"""The checks gymnasium's environment checker makes, as tests of their own:
run once against varlok's own spaces and once with gymnasium (the stand-in
beside these tests, VARLOK_GYMNASIUM=standin)."""
import copy
import inspect

import numpy as np
import pytest

import varlok

GYMNASIUM = varlok.gymnasium
OBSERVATIONS = [
    {},
    {"bookkeeping": True},
    {"obs_type": "rgb"},
    {"obs_type": "grayscale"},
    {"obs_type": "palette"},
    {"obs_type": "grayscale", "screen_size": 84, "frame_stack": 4},
    {"obs_type": "rgb", "screen_size": (100, 160)},
    {"frame_stack": 3, "frameskip": 2},
]


def data_equal(a, b):
    """As gymnasium's checker compares observations and infos."""
    if isinstance(a, dict):
        return isinstance(b, dict) and a.keys() == b.keys() and all(data_equal(a[k], b[k]) for k in a)
    if isinstance(a, np.ndarray):
        return isinstance(b, np.ndarray) and a.dtype == b.dtype and a.shape == b.shape and np.array_equal(a, b)
    return type(a) is type(b) and a == b


def generator_state(env):
    return copy.deepcopy(env.unwrapped._np_random.bit_generator.state)


def test_the_classes_and_spaces_are_gymnasiums_where_it_is_installed():
    env = varlok.Env()
    batch = varlok.VectorEnv(2)
    if GYMNASIUM is not None:
        assert isinstance(env, GYMNASIUM.Env) and isinstance(batch, GYMNASIUM.vector.VectorEnv)
        assert isinstance(env.observation_space, GYMNASIUM.spaces.Box)
        assert isinstance(env.action_space, GYMNASIUM.spaces.Discrete)
        assert batch.metadata["autoreset_mode"] is GYMNASIUM.vector.AutoresetMode.NEXT_STEP
    else:
        assert isinstance(env.observation_space, varlok.spaces.Box)
        assert isinstance(env.action_space, varlok.spaces.Discrete)
        assert batch.metadata["autoreset_mode"] == "NextStep"
    assert env.action_space.n == 4 and env.action_space.shape == ()
    assert env.observation_space.shape == (81,) and env.observation_space.dtype == np.float32
    assert env.observation_space.low[env.fields["cannonX"]] == 0 and env.observation_space.high[0] > 1e38
    assert env.unwrapped is env
    batch.close()


def test_reset_with_a_seed_is_deterministic_and_seeds_np_random():
    env = varlok.Env(repeat_action_probability=0.25, noop_max=30)
    assert inspect.signature(env.reset).parameters["seed"].default is None
    first, _ = env.reset(seed=123)
    assert first in env.observation_space
    seeded = generator_state(env)
    other, _ = env.reset()
    assert other in env.observation_space
    again, _ = env.reset(seed=123)
    assert data_equal(first, again)
    assert generator_state(env) == seeded
    env.reset(seed=456)
    assert generator_state(env) != seeded


def test_reset_takes_options_only_when_there_are_none():
    env = varlok.Env()
    assert "options" in inspect.signature(env.reset).parameters
    env.reset(seed=0, options={})
    env.reset(options=None)
    with pytest.raises(ValueError, match="no options"):
        env.reset(options={"difficulty": 2})


@pytest.mark.parametrize("options", OBSERVATIONS, ids=str)
def test_a_step_is_deterministic_under_a_seed(options):
    env = varlok.Env(repeat_action_probability=0.25, **options)
    env.action_space.seed(123)
    action = env.action_space.sample()
    env.reset(seed=123)
    first = env.step(action)
    state = generator_state(env)
    env.reset(seed=123)
    second = env.step(action)
    assert all(data_equal(a, b) for a, b in zip(first, second))
    assert generator_state(env) == state


@pytest.mark.parametrize("options", OBSERVATIONS, ids=str)
def test_observations_lie_in_the_space_with_its_dtype_and_shape(options):
    env = varlok.Env(**options)
    space = env.observation_space
    obs, _ = env.reset(seed=7)
    seen = [obs]
    rng = np.random.default_rng(1)
    for _ in range(300):
        obs, _, terminated, truncated, _ = env.step(rng.integers(4))
        seen.append(obs)
        if terminated or truncated:
            seen.append(env.reset()[0])
    for obs in seen:
        assert isinstance(obs, np.ndarray) and obs.dtype == space.dtype and obs.shape == space.shape
        assert obs in space
    assert not np.shares_memory(seen[-1], seen[-2])


def test_a_step_returns_the_five_tuple_of_the_usual_types():
    env = varlok.Env(max_episode_steps=3)
    obs, info = env.reset(seed=1)
    assert isinstance(info, dict)
    for _ in range(3):
        result = env.step(env.action_space.sample())
        assert isinstance(result, tuple) and len(result) == 5
        obs, reward, terminated, truncated, info = result
        assert isinstance(reward, (float, int, np.floating, np.integer)) and not isinstance(reward, bool)
        assert isinstance(terminated, (bool, np.bool_)) and isinstance(truncated, (bool, np.bool_))
        assert isinstance(info, dict)
    assert truncated and not terminated


@pytest.mark.parametrize("mode", [None, "rgb_array"])
def test_render_gives_what_the_render_mode_says(mode):
    env = varlok.Env(render_mode=mode)
    assert env.render_mode == mode
    assert set(env.metadata["render_modes"]) == {"rgb_array", "human"}
    assert env.metadata["render_fps"] > 0
    env.reset(seed=0)
    env.step(3)
    picture = env.render()
    if mode is None:
        assert picture is None
    else:
        assert isinstance(picture, np.ndarray) and picture.dtype == np.uint8 and picture.shape == (480, 640, 3)
    with pytest.raises(ValueError, match="render_mode"):
        varlok.Env(render_mode="ansi")


def test_close_may_be_called_twice_and_a_with_statement_closes():
    with varlok.Env() as env:
        env.reset()
    env.close()
    env.close()
    batch = varlok.VectorEnv(2)
    batch.close()
    batch.close()
    assert batch.closed
    with pytest.raises(RuntimeError, match="closed"):
        batch.step([0, 0])


@pytest.mark.skipif(GYMNASIUM is None, reason="gymnasium is not importable")
def test_gymnasium_make_makes_an_env_with_its_options():
    env = GYMNASIUM.make("Varlok-v0", obs_type="grayscale", screen_size=84)
    assert isinstance(env.unwrapped, varlok.Env) and env.unwrapped.spec.id == "Varlok-v0"
    obs, _ = env.reset(seed=3)
    assert obs.shape == (84, 84) and obs in env.observation_space


def test_a_vector_env_has_batched_spaces_and_seeds_each_environment():
    batch = varlok.VectorEnv(3, obs_type="grayscale", screen_size=84)
    single = batch.single_observation_space
    assert single.shape == (84, 84) and batch.observation_space.shape == (3, 84, 84)
    assert batch.single_action_space.n == 4 and batch.action_space.shape == (3,)
    assert list(batch.action_space.nvec) == [4, 4, 4]
    obs, info = batch.reset(seed=[5, 17, 9])
    assert obs in batch.observation_space and obs.dtype == np.uint8
    assert list(info["seed"]) == [5, 17, 9] and info["_seed"].all()
    alone = varlok.Env(obs_type="grayscale", screen_size=84)
    assert np.array_equal(obs[1], alone.reset(seed=17)[0])
    batch.action_space.seed(0)
    for _ in range(20):
        obs, rewards, terminated, truncated, info = batch.step(batch.action_space.sample())
        assert obs in batch.observation_space
        assert rewards.shape == terminated.shape == truncated.shape == info["lives"].shape == (3,)
    batch.reset(seed=2)
    seeded = generator_state(batch)
    batch.reset(seed=2)
    assert generator_state(batch) == seeded
    batch.close()
