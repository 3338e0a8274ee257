#!/usr/bin/env bash
# Installs what is missing and builds the Python package `varlok` into
# build/python/, with the program its saved episodes replay through, for the
# first python3 on the PATH, or the interpreter PYTHON names.
# usage: [PYTHON=python3.11] scripts/python.sh build
#   then: PYTHONPATH=build/python python3 examples/bot.py
# (pip wheel --no-build-isolation . makes a wheel of it instead.)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != build ]; then
  echo "usage: [PYTHON=python3] scripts/python.sh build" >&2
  exit 2
fi
if ! python=$(command -v "${PYTHON:-python3}"); then
  echo "scripts/python.sh: no ${PYTHON:-python3} on the PATH" >&2
  exit 2
fi
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVARLOK_PYTHON=ON -DPython3_EXECUTABLE="$python" > /dev/null
cmake --build build -j"$(nproc)" --target varlok_python varlok > /dev/null
echo "built build/python/ for $python"
if ! "$python" -c "import numpy" 2> /dev/null; then
  echo "$python has no NumPy, which varlok needs: install it for that interpreter (pip install numpy)" >&2
fi
