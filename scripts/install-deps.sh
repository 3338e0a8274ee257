#!/usr/bin/env bash
# Installs what building, playing and testing Varlok needs, from Debian's
# packages; does nothing when everything is there already.
set -euo pipefail

packages=(
  cmake g++ make pkg-config python3
  libsdl2-dev libpng-dev libx11-dev libsndfile1-dev zlib1g-dev
  libavcodec-dev libavformat-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool openbox
  dpkg-dev man-db desktop-file-utils appstream help2man gzip
  clang libclang-rt-14-dev valgrind
  python3-dev python3-pybind11 pybind11-dev python3-numpy python3-pytest
  emscripten nodejs chromium
  libcpp-httplib-dev libpqxx-dev libsqlite3-dev nlohmann-json3-dev postgresql wrk
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
# The browser tests' library comes from npm, which some Node.js packages
# bring along.
command -v npm > /dev/null || missing+=(npm)
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
