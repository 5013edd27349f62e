#!/usr/bin/env bash
# Installs what cross-building needs, from Debian's packages, and builds
# vy for 64-bit ARM Linux, its manual page and completions (made under
# qemu) into build-arm64/; prints vy's path. `cmake --install build-arm64`
# installs them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh" arm64 >&2
cd "$root"  # where cmake and ctest find CMakePresets.json
cmake --preset arm64 "$@" >/dev/null
cmake --build --preset arm64 >&2
echo "$root/build-arm64/vy"
