#!/usr/bin/env bash
# Installs what is missing, builds Varlok for release and packs it as Debian
# packages: build-package/varlok_VERSION_ARCH.deb, the game, and
# python3-varlok_VERSION_ARCH.deb, its Python module for Debian's python3;
# `apt-get install ./build-package/*.deb` installs them with what they need.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DVARLOK_TESTS=OFF -DVARLOK_BENCHMARKS=OFF \
  -DVARLOK_PYTHON=ON > /dev/null
cmake --build build-package -j"$(nproc)"
(cd build-package && cpack -G DEB > /dev/null)
for deb in build-package/varlok_*.deb build-package/python3-varlok_*.deb; do
  dpkg-deb -f "$deb" Package Version Architecture Depends
  echo "$deb"
done
