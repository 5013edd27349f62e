#!/usr/bin/env bash
# Installs what cross-building needs, from Debian's packages, and builds
# vy.exe for 64-bit Windows into build-windows/; prints its path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-packages.sh" g++-mingw-w64-x86-64-posix cmake ninja-build >&2
cd "$root"  # where cmake and ctest find CMakePresets.json
cmake --preset windows "$@" >/dev/null
cmake --build --preset windows >&2
echo "$root/build-windows/vy.exe"
