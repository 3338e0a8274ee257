#!/usr/bin/env bash
# Installs what playing needs and is missing, builds Varlok and plays it in a
# window. Options are passed on: scripts/play.sh --fullscreen
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh play
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVARLOK_TESTS=OFF -DVARLOK_BENCHMARKS=OFF > /dev/null
cmake --build build -j"$(nproc)" --target varlok
exec build/src/app/varlok "$@"
