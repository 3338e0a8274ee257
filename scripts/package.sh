#!/usr/bin/env bash
# Installs what is missing, builds Varlok for release and packs it as a
# Debian package: build-package/varlok_VERSION_ARCH.deb, which
# `apt-get install ./build-package/varlok_*.deb` installs with what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DVARLOK_TESTS=OFF -DVARLOK_BENCHMARKS=OFF > /dev/null
cmake --build build-package -j"$(nproc)"
(cd build-package && cpack -G DEB > /dev/null)
deb=$(ls build-package/varlok_*.deb)
dpkg-deb -f "$deb" Package Version Architecture Depends
echo "$deb"
