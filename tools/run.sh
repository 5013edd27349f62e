#!/usr/bin/env bash
# Sets up, builds and runs vy with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh" >&2
binary=$(bash "$root/tools/build.sh")
exec "$binary" "$@"
