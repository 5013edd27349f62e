#!/usr/bin/env bash
# Makes the Debian package of a build with cpack, as a user would in any
# build folder, and checks it (tests/packages/deb_test.sh).
#
#   package_test.sh <build directory> <version> <install prefix>
set -uo pipefail
build=$1
version=$2
prefix=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") \
  >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAILED: cpack -G DEB"
  exit 1
fi
# Named for the processor the build is for, which deb_test.sh checks.
packages=("$work/out/vy_${version}_"*.deb)
package=${packages[0]}
if [[ ${#packages[@]} != 1 || ! -f $package ]]; then
  echo "FAILED: cpack made no one vy_${version}_<architecture>.deb, but: $(ls "$work/out")"
  exit 1
fi
bash "$here/../packages/deb_test.sh" "$package" "$version" "$prefix"
