#!/usr/bin/env bash
# Installs what is missing, builds Varlok with its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVARLOK_TESTS=ON -DVARLOK_BENCHMARKS=ON \
  -DVARLOK_PYTHON=ON > /dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
scripts/proof.sh build
