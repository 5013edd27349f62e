#!/usr/bin/env bash
# Installs what cross-building needs, from Debian's packages, and builds
# vy.exe for 64-bit Windows into build-windows/; prints its path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-packages.sh" g++-mingw-w64-x86-64-posix cmake ninja-build >&2
cmake -S "$root" -B "$root/build-windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DVY_TESTS=OFF "$@" >/dev/null
cmake --build "$root/build-windows" --target vy -j2 >&2
echo "$root/build-windows/vy.exe"
