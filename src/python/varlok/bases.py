"""The base classes of varlok's environments where gymnasium is not
installed, with what gymnasium's give an environment: np_random seeded by
reset, unwrapped, spec, closing and use in a with statement. With gymnasium,
varlok's environments are gymnasium.Env and gymnasium.vector.VectorEnv."""
from varlok.spaces import np_random


class _Seeded:
    _np_random = None
    _np_random_seed = None

    @property
    def np_random(self):
        """A NumPy generator for the caller's own draws, seeded by reset."""
        if self._np_random is None:
            self._np_random, self._np_random_seed = np_random()
        return self._np_random

    @np_random.setter
    def np_random(self, value):
        self._np_random = value

    @property
    def np_random_seed(self):
        if self._np_random_seed is None:
            self._np_random, self._np_random_seed = np_random()
        return self._np_random_seed

    def reset(self, *, seed=None, options=None):
        if seed is not None:
            self._np_random, self._np_random_seed = np_random(seed)

    @property
    def unwrapped(self):
        return self

    def __enter__(self):
        return self

    def __exit__(self, *args):
        self.close()
        return False


class Env(_Seeded):
    metadata = {"render_modes": []}
    render_mode = None
    spec = None

    def close(self):
        pass


class VectorEnv(_Seeded):
    metadata = {}
    render_mode = None
    spec = None
    closed = False

    def close(self, **kwargs):
        if self.closed:
            return
        self.close_extras(**kwargs)
        self.closed = True

    def close_extras(self, **kwargs):
        pass

    def __del__(self):
        if not getattr(self, "closed", True):
            self.close()
