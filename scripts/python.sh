#!/usr/bin/env bash
# Installs what is missing and builds the Python module `varlok` into
# build/python/, with the program its saved episodes replay through.
# usage: scripts/python.sh build
#   then: PYTHONPATH=build/python python3 examples/bot.py
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != build ]; then
  echo "usage: scripts/python.sh build" >&2
  exit 2
fi
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVARLOK_PYTHON=ON > /dev/null
cmake --build build -j"$(nproc)" --target varlok_python varlok > /dev/null
python=$(sed -n 's/^Python3_EXECUTABLE:FILEPATH=//p' build/CMakeCache.txt)
echo "built build/python/ for $python"
