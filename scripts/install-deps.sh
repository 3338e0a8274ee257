#!/usr/bin/env bash
# Installs what Varlok needs from Debian's packages; does nothing when
# everything is there already.
#   scripts/install-deps.sh        everything: building, playing, the tests,
#                                  videos, the Python module, the browser build
#   scripts/install-deps.sh play   only what building the game and playing it
#                                  in a window needs (scripts/play.sh)
set -euo pipefail

# The compiler and CMake, SDL2 for the window, its sound and pads, libpng for
# screenshots, Xlib for the window's display, SQLite for the hall of fame,
# cpp-httplib (with OpenSSL) and nlohmann's JSON for sending its games to a
# score server, and help2man, which the build makes the manual page with.
play=(
  cmake g++ make pkg-config
  libsdl2-dev libpng-dev libx11-dev libsqlite3-dev libcpp-httplib-dev nlohmann-json3-dev help2man
)
# Videos, WAV files and compressed traces; the tests, under Xvfb with a window
# manager; the package's checks; the sanitizers, Valgrind; the Python module
# and its wheel (pip wheel in a virtual environment); the browser build and
# its tests; the core for emulator front ends (the front end's header) and the
# front end its tests run it in; openssl for a certificate nobody signed.
rest=(
  python3 libsndfile1-dev zlib1g-dev
  libavcodec-dev libavformat-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool openbox
  dpkg-dev man-db desktop-file-utils appstream gzip
  clang libclang-rt-14-dev valgrind
  python3-dev python3-pybind11 pybind11-dev python3-numpy python3-pytest
  python3-venv python3-setuptools python3-wheel python3-pip
  emscripten nodejs chromium
  libpqxx-dev postgresql wrk openssl
  retroarch-dev retroarch
)

case "${1:-}" in
  play) packages=("${play[@]}") ;;
  "") packages=("${play[@]}" "${rest[@]}") ;;
  *)
    echo "usage: scripts/install-deps.sh [play]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
# The browser tests' library comes from npm, which some Node.js packages
# bring along.
if [ -z "${1:-}" ]; then
  command -v npm > /dev/null || missing+=(npm)
fi
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
