#!/usr/bin/env bash
# Builds vy (release, without the tests) into build/ and prints the
# binary's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"  # where cmake and ctest find CMakePresets.json
cmake --preset run >/dev/null
cmake --build --preset run >&2
echo "$root/build/vy"
