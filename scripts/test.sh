#!/usr/bin/env bash
# Installs what is missing, builds Varlok with its tests and runs every test,
# the browser build's included.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset ci > /dev/null
scripts/quietly cmake --build build -j"$(nproc)"
scripts/run-tests build
# The browser build: the corpus through its Node.js program, then the page in
# Chromium.
scripts/quietly scripts/web.sh build
scripts/run-tests build-web
npm ci --prefix tests/web --no-audit --no-fund --silent
node --test tests/web/
scripts/proof.sh build
