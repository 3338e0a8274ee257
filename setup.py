"""Builds the package varlok: its Python files from src/python/varlok and
the C++ module varlok._varlok, built by CMake (the game's libraries and the
module are one CMake build; setuptools only asks for it and packs it).

VARLOK_BUILD_DIR names a CMake build folder configured with
-DVARLOK_PYTHON=ON to build the module in (and setuptools' files beside it),
as the tests do with theirs; otherwise a folder of its own under build/.
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = Path(__file__).resolve().parent
GIVEN = os.environ.get("VARLOK_BUILD_DIR")
BASE = Path(GIVEN).resolve() / "setuptools" if GIVEN else SOURCE / "build" / "setuptools"


def version():
    """The project's version, as CMakeLists.txt says it."""
    return re.search(r"project\(varlok VERSION ([0-9.]+)", (SOURCE / "CMakeLists.txt").read_text()).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = Path(GIVEN).resolve() if GIVEN else BASE / "cmake"
        cache = build / "CMakeCache.txt"
        if GIVEN:
            if not cache.exists() or "VARLOK_PYTHON:BOOL=ON" not in cache.read_text():
                sys.exit(f"VARLOK_BUILD_DIR={GIVEN}: not a CMake build folder configured with -DVARLOK_PYTHON=ON")
        else:
            subprocess.run(["cmake", "-S", SOURCE, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DVARLOK_PYTHON=ON",
                            "-DVARLOK_TESTS=OFF", "-DVARLOK_BENCHMARKS=OFF", f"-DPython3_EXECUTABLE={sys.executable}"],
                           check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build, "--target", "varlok_python", "-j", str(os.cpu_count() or 1)],
                       check=True, stdout=subprocess.DEVNULL)
        built = list((build / "python" / "varlok").glob("_varlok*.so"))
        if len(built) != 1:
            sys.exit(f"CMake built {built} in {build}/python/varlok")
        target = Path(self.get_ext_fullpath(ext.name))
        if built[0].name != target.name:
            sys.exit(f"{build} holds {built[0].name}, a module for another Python than {sys.executable}")
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


BASE.mkdir(parents=True, exist_ok=True)
setup(
    version=version(),
    ext_modules=[Extension("varlok._varlok", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": str(BASE)}, "egg_info": {"egg_base": str(BASE)}},
)
