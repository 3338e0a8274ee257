"""The package: pip builds a wheel (in the tests' own CMake build folder, so
only what changed is built again) that installs into a fresh virtual
environment made with --system-site-packages, and the Python tests pass
importing varlok from there; and the Debian package python3-varlok holds
the module for Debian's python3."""
import os
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parents[1]
BUILD = Path(os.environ["VARLOK_BUILD_DIR"])


def run(*command, **options):
    return subprocess.run([str(part) for part in command], check=True, capture_output=True, text=True, **options)


def without_the_build(environment):
    """The environment of a process that must not find varlok in the build."""
    return {key: value for key, value in environment.items() if key != "PYTHONPATH"}


def test_pip_builds_a_wheel_that_installs_into_a_virtual_environment(tmp_path):
    venv = tmp_path / "venv"
    run(sys.executable, "-m", "venv", "--system-site-packages", venv)
    python = venv / "bin" / "python"
    # Nothing is downloaded: the build and the wheel's one need, NumPy, come
    # from the system.
    run(python, "-m", "pip", "wheel", "--no-build-isolation", "--no-deps", "--no-index", "-q", "-w",
        tmp_path / "wheels", SOURCE, cwd=tmp_path, env={**without_the_build(os.environ), "VARLOK_BUILD_DIR": BUILD})
    wheels = list((tmp_path / "wheels").glob("varlok-*.whl"))
    assert len(wheels) == 1
    run(python, "-m", "pip", "install", "--no-index", "-q", wheels[0], cwd=tmp_path)
    where = run(python, "-c", "import varlok; print(varlok.__file__)", cwd=tmp_path,
                env=without_the_build(os.environ)).stdout.strip()
    assert Path(where).is_relative_to(venv)
    tests = subprocess.run([python, "-m", "pytest", "-q", "-p", "no:cacheprovider", HERE,
                            f"--ignore={HERE / 'test_package.py'}"], capture_output=True, text=True, cwd=tmp_path,
                           env=without_the_build(os.environ))
    assert tests.returncode == 0, tests.stdout[-3000:]


def test_python3_varlok_holds_the_module_for_debians_python(tmp_path):
    run("cpack", "-G", "DEB", "-D", "CPACK_COMPONENTS_ALL=python", "-B", tmp_path, cwd=BUILD)
    debs = list(tmp_path.glob("python3-varlok_*.deb"))
    assert len(debs) == 1
    depends = run("dpkg-deb", "-f", debs[0], "Depends").stdout
    minor = f"{sys.version_info.major}.{sys.version_info.minor}"
    assert f"python3 (>= {minor})" in depends and "python3-numpy" in depends
    run("apt-get", "install", "-s", "--no-install-recommends", debs[0])
    run("dpkg", "-x", debs[0], tmp_path / "unpacked")
    packages = tmp_path / "unpacked" / "usr" / "lib" / "python3" / "dist-packages"
    played = run(sys.executable, "-c", "import varlok; env = varlok.Env(); env.reset(seed=4); print(env.step(3)[4])",
                 cwd=tmp_path, env={**os.environ, "PYTHONPATH": packages}).stdout
    assert "'lives': 5" in played
