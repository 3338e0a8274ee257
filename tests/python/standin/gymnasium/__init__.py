"""A stand-in for the gymnasium package, which these machines cannot
install: the parts of its interface that varlok meets (Env, the spaces,
seeding, the registry and make, the vector base class and its autoreset
mode), shaped as gymnasium 1.x has them, so that the tests see varlok's Env
as a gymnasium.Env exactly as a learner's program would."""
import importlib

from gymnasium import spaces, vector
from gymnasium.utils import seeding

registry = {}


class Env:
    metadata = {"render_modes": []}
    render_mode = None
    spec = None
    _np_random = None
    _np_random_seed = None

    def reset(self, *, seed=None, options=None):
        if seed is not None:
            self._np_random, self._np_random_seed = seeding.np_random(seed)

    @property
    def np_random(self):
        if self._np_random is None:
            self._np_random, self._np_random_seed = seeding.np_random()
        return self._np_random

    @property
    def unwrapped(self):
        return self

    def close(self):
        pass

    def __enter__(self):
        return self

    def __exit__(self, *args):
        self.close()
        return False


class EnvSpec:
    def __init__(self, id, entry_point, kwargs):
        self.id = id
        self.entry_point = entry_point
        self.kwargs = kwargs


def register(id, entry_point, **kwargs):
    registry[id] = EnvSpec(id, entry_point, kwargs)


def make(id, **kwargs):
    spec = registry[id]
    module, name = spec.entry_point.split(":")
    env = getattr(importlib.import_module(module), name)(**{**spec.kwargs, **kwargs})
    env.unwrapped.spec = spec
    return env
