"""Each observation type against the program's screen dumps of the same
poll: the episode saved as a key script and replayed headless to that poll,
its .pgm (colour numbers) and .png (colours as shown) beside what the Env
observed there."""
import os
import struct
import sys
import subprocess
import zlib
from pathlib import Path

import numpy as np
import pytest

import varlok

BINARY = os.environ.get("VARLOK_BINARY")
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "examples"))
writes, sys.dont_write_bytecode = sys.dont_write_bytecode, True  # nothing written beside the example
from bot import choose  # noqa: E402  the example bot plays long enough for the first waves
sys.dont_write_bytecode = writes


def read_png(path):
    """The RGB pixels of an 8-bit, non-interlaced RGB .png, as libpng writes
    the dumps, rows unfiltered as the format says."""
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, chunks = 8, {}
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.setdefault(kind, b"")
        chunks[kind] += data[at + 8:at + 8 + length]
        at += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    assert (depth, colour, interlace) == (8, 2, 0)
    raw = zlib.decompress(chunks[b"IDAT"])
    stride = width * 3
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 3] if x >= 3 else 0
            up, corner = previous[x], previous[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return np.frombuffer(b"".join(rows), dtype=np.uint8).reshape(height, width, 3)


def replayed(tmp_path, env, poll, name):
    """The program's .pgm numbers and .png colours at `poll` of the episode."""
    env.save_keys(tmp_path / f"{name}.keys")
    for ending in ("pgm", "png"):
        (tmp_path / "HISCORE").unlink(missing_ok=True)
        subprocess.run([BINARY, "--headless", "--keys", tmp_path / f"{name}.keys", "--hiscore",
                        tmp_path / "HISCORE", "--max-polls", str(poll),
                        "--dump-screen", tmp_path / f"{name}.{ending}"], check=True)
    pgm = (tmp_path / f"{name}.pgm").read_bytes()
    assert pgm.startswith(b"P5\n320 200\n15\n")
    return np.frombuffer(pgm[14:], dtype=np.uint8).reshape(200, 320), read_png(tmp_path / f"{name}.png")


def grey(rgb):
    return np.floor(rgb @ np.array([0.299, 0.587, 0.114]) + 0.5).astype(np.int64)


def area_average(picture, height, width):
    """Each pixel the average of the screen's pixels under it, weighed by the
    share of each it covers, rounded half up: exact sums over whole overlaps."""
    def weights(screen, size):
        w = np.zeros((size, screen), dtype=np.int64)
        for p in range(size):
            for s in range(screen):
                w[p, s] = max(0, min((s + 1) * size, (p + 1) * screen) - max(s * size, p * screen))
        return w
    total = (weights(200, height) @ picture @ weights(320, width).T)
    return ((total + 32000) // 64000).astype(np.uint8)


@pytest.fixture(scope="module")
def episode(tmp_path_factory):
    """Envs of every observation type through the same actions, each as it
    stood at the last two steps, with the program's dumps of those polls."""
    tmp_path = tmp_path_factory.mktemp("dumps")
    kinds = {"state": {}, "palette": {"obs_type": "palette"}, "rgb": {"obs_type": "rgb"},
             "grayscale": {"obs_type": "grayscale"},
             "grayscale 84": {"obs_type": "grayscale", "screen_size": 84},
             "stack": {"obs_type": "grayscale", "screen_size": 84, "frame_stack": 4},
             "rgb 100x160": {"obs_type": "rgb", "screen_size": (100, 160)}}
    envs = {name: varlok.Env(seconds=31, **options) for name, options in kinds.items()}
    seen = {name: [env.reset()[0]] for name, env in envs.items()}
    for _ in range(700):
        action = choose(seen["state"][-1])
        for name, env in envs.items():
            obs, _, terminated, _, info = env.step(action)
            seen[name].append(obs)
            assert not terminated
    # The first wave has changed the palette.
    assert seen["state"][-1][varlok.FIELDS["paletteNo"]] >= 1
    poll = info["poll"]
    return seen, [replayed(tmp_path, envs["state"], poll - back, f"at-{back}") for back in (1, 0)]


def test_the_palette_is_the_colour_numbers_of_the_dump(episode):
    seen, ((_, _), (numbers, _)) = episode
    assert np.array_equal(seen["palette"][-1], numbers)


def test_rgb_is_the_colours_of_the_dump(episode):
    seen, ((_, _), (_, colours)) = episode
    assert np.array_equal(seen["rgb"][-1], colours)
    assert np.array_equal(seen["rgb 100x160"][-1], area_average_rgb(colours, 100, 160))


def area_average_rgb(colours, height, width):
    return np.stack([area_average(colours[:, :, c].astype(np.int64), height, width) for c in range(3)], axis=-1)


def test_grayscale_is_the_luminance_of_the_dumps_colours(episode):
    seen, ((_, _), (_, colours)) = episode
    assert np.array_equal(seen["grayscale"][-1], grey(colours))
    assert np.array_equal(seen["grayscale 84"][-1], area_average(grey(colours), 84, 84))


def test_a_stack_ends_with_the_last_polls_dumps(episode):
    seen, ((_, before), (_, now)) = episode
    stack = seen["stack"][-1]
    assert stack.shape == (4, 84, 84)
    assert np.array_equal(stack[-1], area_average(grey(now), 84, 84))
    assert np.array_equal(stack[-2], area_average(grey(before), 84, 84))
    assert np.array_equal(stack[:3], seen["stack"][-2][1:])
