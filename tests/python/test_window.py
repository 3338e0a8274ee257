"""render_mode "human": a window under Xvfb (with SDL's dummy sound) that
shows the game at its own pace, across resets and restores; and a clear
error where there is no display."""
import os
import shutil
import subprocess
import sys
import textwrap

import pytest

PLAY = textwrap.dedent("""\
    import time, varlok
    env = varlok.Env(render_mode="human", seconds=3)
    env.reset(seed=0)
    started = time.monotonic()
    for step in range(45):
        if step == 15:
            snapshot = env.clone()
        if step == 30:
            env.restore(snapshot)
        env.step(3)
    print(time.monotonic() - started)
    env.reset(seed=1)
    env.close()
    env.close()
""")


@pytest.fixture
def display():
    if shutil.which("Xvfb") is None:
        pytest.skip("Xvfb is not installed (scripts/install-deps.sh brings it)")
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                              pass_fds=[write], stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as number:
        name = ":" + number.readline().strip()
    yield name
    server.terminate()
    server.wait()


def run(environment):
    return subprocess.run([sys.executable, "-c", PLAY], capture_output=True, text=True, timeout=120,
                          env={**os.environ, "SDL_AUDIODRIVER": "dummy", **environment})


def test_a_window_shows_the_game_at_its_pace(display):
    out = run({"DISPLAY": display})
    assert out.returncode == 0, out.stderr
    # 45 player phases of about 70 ms of game time each, shown as they come.
    assert 2.0 < float(out.stdout) < 20


def test_without_a_display_human_rendering_is_refused_clearly():
    environment = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    out = subprocess.run([sys.executable, "-c", "import varlok; varlok.Env(render_mode='human')"],
                         capture_output=True, text=True, timeout=60, env=environment)
    assert out.returncode == 1
    assert out.stderr.strip().splitlines()[-1].startswith("ValueError: render_mode 'human' needs a window: ")
