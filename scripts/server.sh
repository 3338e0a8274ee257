#!/usr/bin/env bash
# The site: builds the page and the score server, then serves both on
# http://127.0.0.1:8080/, the games in build-server/scores.sqlite.
# Options are passed on to varlok-server (docs/server.md), after these:
#   scripts/server.sh --port 9000 --database postgresql://varlok@db.example/varlok
set -euo pipefail
cd "$(dirname "$0")/.."

install_missing() {
  local missing=()
  for package in cmake g++ make pkg-config libcpp-httplib-dev libpqxx-dev libsqlite3-dev nlohmann-json3-dev; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

install_missing
scripts/quietly scripts/web.sh build
# The server alone: no window, no video, no tests.
scripts/quietly cmake -S . -B build-server -DCMAKE_BUILD_TYPE=Release -DVARLOK_WINDOW=OFF -DVARLOK_VIDEO=OFF \
  -DVARLOK_TESTS=OFF -DVARLOK_BENCHMARKS=OFF
scripts/quietly cmake --build build-server -j"$(nproc)" --target varlok-server
exec build-server/src/server/varlok-server --port "${VARLOK_WEB_PORT:-8080}" --page build-web/page \
  --database build-server/scores.sqlite "$@"
