"""Varlok as an environment for bots and learning agents.

varlok.Env plays one game at a time with the calling convention of learning
environments; varlok.VectorEnv a batch of them on C++ threads. Where the
gymnasium package can be imported, Env is a gymnasium.Env, VectorEnv a
gymnasium.vector.VectorEnv, their spaces are gymnasium's, and
gymnasium.make("Varlok-v0", **options) makes an Env; otherwise the same
attributes are the small spaces of varlok.spaces. docs/agents.md tells all.
"""
import sys

try:
    import numpy as np
except ImportError as error:
    raise ImportError(f"varlok needs NumPy, which {sys.executable} cannot import: install it "
                      "(Debian: apt-get install python3-numpy; pip: pip install numpy)") from error

from varlok import _varlok

try:
    import gymnasium
    import gymnasium.vector
except ImportError:
    gymnasium = None

if gymnasium is not None:
    from gymnasium import spaces
    from gymnasium.vector.utils import batch_space as _batch_space
    _EnvBase = gymnasium.Env
    _VectorEnvBase = gymnasium.vector.VectorEnv
    # Older releases name the mode only in their documentation.
    _NEXT_STEP = getattr(getattr(gymnasium.vector, "AutoresetMode", None), "NEXT_STEP", "NextStep")
else:
    from varlok import spaces
    from varlok.bases import Env as _EnvBase, VectorEnv as _VectorEnvBase
    from varlok.spaces import batch_space as _batch_space
    _NEXT_STEP = "NextStep"

ACTIONS = _varlok.ACTIONS
FIELDS = _varlok.FIELDS
Snapshot = _varlok.Snapshot

# A player phase lasts about 60 ms of game time, whatever is on the screen,
# so an Env shows about 16.7 steps a second of the game (fewer with frameskip).
PHASES_PER_SECOND = 1000 / 60


def _observation_space(core):
    """The space of one observation of an Env or of each of a batch's."""
    low, high = core._observation_bounds
    if core._observation_dtype == np.uint8:
        return spaces.Box(low=0, high=int(high.max()), shape=core._observation_shape, dtype=np.uint8)
    return spaces.Box(low=low, high=high, dtype=np.float32)


class Env(_varlok.Env, _EnvBase):
    __doc__ = "One game at a time, stepped by action (0 none, 1 move left, 2 move right, 3 fire).\n\n" + \
        _varlok.OPTIONS

    metadata = {"render_modes": ["rgb_array", "human"], "render_fps": PHASES_PER_SECOND}

    def __init__(self, *, render_mode=None, **options):
        _varlok.Env.__init__(self, render_mode=render_mode, **options)
        self._options = dict(options, render_mode=render_mode)
        self.render_mode = render_mode
        self.metadata = dict(Env.metadata, render_fps=PHASES_PER_SECOND / (options.get("frameskip") or 1))
        self.observation_space = _observation_space(self)
        self.action_space = spaces.Discrete(len(ACTIONS))

    def reset(self, *, seed=None, options=None):
        """A new episode, played to its first player phase: (observation,
        info). seed: an int from 0 to 2**64 - 1; None takes one more than the
        last (0 at first). It also seeds np_random. options: none are taken."""
        if options:
            raise ValueError(f"reset takes no options, not {sorted(options)}")
        if seed is not None:
            seed = _varlok.seed_of(seed)
        super().reset(seed=seed)
        return self._reset(seed)

    def close(self):
        """Closes the window of render_mode "human"; the Env may go on."""
        self._close()

    def __reduce__(self):
        # Pickled (and deep-copied) as its options, its snapshot's bytes and
        # its np_random: loaded in another process, it goes on as this one.
        return _unpickled_env, (self._options, self._state(), self._np_random)


def _unpickled_env(options, state, np_random):
    env = Env(**options)
    env._load(state)
    env._np_random = np_random
    return env


class VectorEnv(_varlok.VectorEnv, _VectorEnvBase):
    __doc__ = """A batch of Envs stepped together on C++ threads.

num_envs: how many. Environment i starts from seed + i; each later episode
from its last seed + num_envs. One whose episode ended starts its next at the
following step (the next-step autoreset): its action is unused, its reward 0,
its observation the new episode's first. Observations, rewards and flags are
arrays with a row an environment; info holds "poll", "lives" and "gun_lost"
for every environment, and "episode" (with "_episode") for those that ended,
"seed" (with "_seed") for those that began.

""" + _varlok.OPTIONS.split("render_mode:")[0].rstrip()

    metadata = {"autoreset_mode": _NEXT_STEP, "render_modes": []}
    render_mode = None
    # Until the batch is made: one that could not be made has nothing to close.
    closed = True

    def __init__(self, num_envs, **options):
        _varlok.VectorEnv.__init__(self, num_envs, **options)
        self.closed = False
        self.single_observation_space = _observation_space(self)
        self.single_action_space = spaces.Discrete(len(ACTIONS))
        self.observation_space = _batch_space(self.single_observation_space, self.num_envs)
        self.action_space = _batch_space(self.single_action_space, self.num_envs)

    def reset(self, *, seed=None, options=None):
        """New episodes: (observations, info). seed: None (each environment's
        next), an int (environment i from seed + i) or a list with a seed (or
        None) for each. options: {"reset_mask": flags} starts only the
        environments flagged; the others' rows show them as they stand."""
        options = dict(options or {})
        mask = options.pop("reset_mask", None)
        if options:
            raise ValueError(f"reset takes the option reset_mask only, not {sorted(options)}")
        if seed is not None and not isinstance(seed, (list, tuple)):
            seed = _varlok.seed_of(seed)
            super().reset(seed=seed)
        return self._reset(seed, mask)

    def close_extras(self, **kwargs):
        self._close()


if gymnasium is not None and "Varlok-v0" not in gymnasium.registry:
    gymnasium.register(id="Varlok-v0", entry_point="varlok:Env")
