#!/usr/bin/env bash
# Builds vy (release, without the tests) into build/ and prints the
# binary's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVY_TESTS=OFF >/dev/null
cmake --build "$root/build" --target vy -j2 >&2
echo "$root/build/vy"
