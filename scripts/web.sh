#!/usr/bin/env bash
# The game in a web browser.
#   scripts/web.sh build   installs what is missing and builds into build-web/
#   scripts/web.sh         builds, then serves build-web/ on http://127.0.0.1:8080/
set -euo pipefail
cd "$(dirname "$0")/.."

address=127.0.0.1
port=${VARLOK_WEB_PORT:-8080}

install_missing() {
  local missing=()
  for package in emscripten nodejs python3 cmake make; do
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

build() {
  install_missing
  # Debian's Emscripten finds its Node.js modules here, and keeps its
  # ready-built libraries in a system folder: a copy in the user's cache is
  # one it may add to.
  export NODE_PATH=/usr/share/nodejs
  export EM_CACHE=${EM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/varlok-emscripten}
  if [ ! -e "$EM_CACHE/sysroot_install.stamp" ]; then
    mkdir -p "$EM_CACHE"
    cp -a /usr/share/emscripten/cache/. "$EM_CACHE/"
  fi
  # Without libpng, zlib and libsndfile, which the browser has not: the run
  # library takes its stand-ins.
  local configured
  if ! configured=$(emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DVARLOK_WINDOW=OFF \
      -DVARLOK_BENCHMARKS=OFF -DVARLOK_PYTHON=OFF -DVARLOK_TESTS=ON -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON \
      -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON 2>&1); then
    echo "$configured" >&2
    exit 1
  fi
  cmake --build build-web -j"$(nproc)"
}

case "${1:-serve}" in
  build)
    build
    ;;
  serve)
    build
    # Python's plain server, without its line for every request.
    exec python3 -c '
import functools, http.server, sys
address, port, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer((address, port), functools.partial(Quiet, directory=folder))
print(f"Varlok is at http://{address}:{port}/ (Ctrl+C stops it)", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
' "$address" "$port" build-web/page
    ;;
  *)
    echo "usage: scripts/web.sh [build|serve]" >&2
    exit 2
    ;;
esac
