#!/usr/bin/env bash
# Builds the Debian package as a packager would: a plain Release build with Debian's compiler
# and linker flags (dpkg-buildflags), warnings not as errors, without the tests, then
# `cpack -G DEB`. Prints the package's path on its last line.
# Usage: tools/package.sh [build folder, default build/package]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/package}")
# Every hardening feature, immediate binding (-z now) too.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DGLUCOLAMP_TESTS=OFF -DGLUCOLAMP_BENCHMARKS=OFF -DGLUCOLAMP_DEBIAN_PACKAGE=ON >&2
cmake --build "$build" >&2
rm -f "$build"/glucolamp_*.deb
(cd "$build" && cpack -G DEB >&2)
packages=("$build"/glucolamp_*_"$(dpkg --print-architecture)".deb)
[[ -f "${packages[0]}" ]] || { echo "package: cpack made no package" >&2; exit 1; }
echo "${packages[0]}"
