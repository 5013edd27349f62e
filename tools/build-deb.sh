#!/usr/bin/env bash
# Sets up, builds vy for /usr and makes its Debian package with cpack;
# prints the package's path. Install it with: apt-get install ./<path>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh" >&2
cmake -S "$root" -B "$root/build-deb" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVY_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$root/build-deb" -j2 >&2
(cd "$root/build-deb" && cpack -G DEB) >&2
ls "$root"/build-deb/vy_*.deb
