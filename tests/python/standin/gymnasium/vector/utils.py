import numpy as np

from gymnasium import spaces


def batch_space(space, n=1):
    if isinstance(space, spaces.Box):
        return spaces.Box(np.stack([space.low] * n), np.stack([space.high] * n), dtype=space.dtype)
    if isinstance(space, spaces.Discrete):
        return spaces.MultiDiscrete(np.full(n, space.n), dtype=space.dtype)
    raise TypeError(space)
