#!/usr/bin/env bash
# Makes the Debian package of a build with cpack, as a user would, and
# checks its name, its fields, its dependencies and its contents.
#
#   package_test.sh <build directory> <version> <install prefix>
set -uo pipefail
build=$1
version=$2
prefix=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

if ! (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") \
  >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack -G DEB"
fi
architecture=$(dpkg --print-architecture)
package=$work/out/vy_${version}_${architecture}.deb
if [[ ! -f $package ]]; then
  fail "no vy_${version}_${architecture}.deb; cpack made: $(ls "$work/out")"
  exit 1
fi

field() { dpkg-deb -f "$package" "$1"; }
[[ $(field Package) == vy ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Architecture) == "$architecture" ]] || fail "Architecture: $(field Architecture)"
# libcurl is opened at run time, where dpkg-shlibdeps cannot see it; the
# libraries vy links come from dpkg-shlibdeps with their versions.
depends=$(field Depends)
for dependency in 'libcurl4 (>= 7.85.0)' 'libc6 (>= ' 'libstdc++6 (>= ' 'libgcc-s1 (>= '; do
  [[ $depends == *"$dependency"* ]] || fail "Depends lacks $dependency: $depends"
done

contents=$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)
expected=$(printf ".$prefix/%s\n" bin/vy share/bash-completion/completions/vy \
  share/doc/vy/README.md share/fish/vendor_completions.d/vy.fish share/man/man1/vy.1 | LC_ALL=C sort)
# zsh's place depends on the prefix and the system (see cmake/Install.cmake).
zsh=$(grep '/_vy$' <<<"$contents")
contents=$(grep -v '/_vy$' <<<"$contents")
[[ $contents == "$expected" ]] || fail "the package holds:
$contents
expected:
$expected"
[[ $zsh == ".$prefix/share/zsh/"*"/_vy" ]] || fail "zsh completion at [$zsh]"

dpkg-deb -x "$package" "$work/unpacked"
[[ $(file -b "$work/unpacked$prefix/bin/vy") == *", stripped"* ]] ||
  fail "the packaged vy is not stripped: $(file -b "$work/unpacked$prefix/bin/vy")"

if ((failures > 0)); then
  echo "$failures failed"
  exit 1
fi
echo "all package checks passed"
