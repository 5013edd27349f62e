#!/usr/bin/env bash
# Checks a Debian package of vy as dpkg and a user meet it: its name, its
# fields and dependencies, its files in Debian's shape, and the vy it
# carries, unpacked and run (an arm64 one under qemu). Its architecture is
# the one its vy is built for. With --lintian, Debian's own checker must
# find no error and no warning; its full output is printed.
#
#   deb_test.sh <package> <version> <install prefix> [--lintian]
set -uo pipefail
package=$1
version=$2
prefix=$3
lintian=${4:-}
source "$(dirname "$0")/../checks.sh"

field() { dpkg-deb -f "$package" "$1"; }
dpkg-deb -x "$package" "$work/root"
installed=$work/root$prefix
binary=$installed/bin/vy
read -r _ architecture < <(processor_of "$binary")
[[ -n $architecture ]] || fail "vy is built for no known processor: $(file -b "$binary")"

[[ $(basename "$package") == "vy_${version}_${architecture}.deb" ]] ||
  fail "the package is named $(basename "$package")"
[[ $(field Package) == vy ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Architecture) == "$architecture" ]] || fail "Architecture: $(field Architecture)"
# libcurl is opened at run time, where dpkg-shlibdeps cannot see it; the
# libraries vy links come from dpkg-shlibdeps with their versions.
depends=$(field Depends)
for dependency in 'libcurl4 (>= 7.85.0)' 'libc6 (>= ' 'libstdc++6 (>= ' 'libgcc-s1 (>= '; do
  [[ $depends == *"$dependency"* ]] || fail "Depends lacks $dependency: $depends"
done

# Debian's zsh reads the completions of packages in /usr from
# vendor-completions; elsewhere they go to site-functions.
zsh_directory=site-functions
[[ $prefix == /usr && -f /etc/debian_version ]] && zsh_directory=vendor-completions
files=(share/bash-completion/completions/vy share/doc/vy/README.md share/doc/vy/changelog.gz
  share/doc/vy/copyright share/fish/vendor_completions.d/vy.fish share/man/man1/vy.1.gz
  "share/zsh/$zsh_directory/_vy")
# Every entry, directories too, with its mode and owner.
expected=$(
  echo "-rwxr-xr-x root/root .$prefix/bin/vy"
  for file in "${files[@]}"; do echo "-rw-r--r-- root/root .$prefix/$file"; done
  for path in "$prefix/bin/vy" "${files[@]/#/$prefix/}"; do
    while path=$(dirname "$path") && [[ $path != / ]]; do
      echo "drwxr-xr-x root/root .$path/"
    done
  done | sort -u
)
expected=$(LC_ALL=C sort -k3 <<<"$expected")
contents=$(dpkg-deb -c "$package" | awk '{ print $1, $2, $6 }' | LC_ALL=C sort -k3)
[[ $contents == "$expected" ]] || fail "the package holds:
$contents
expected:
$expected"

[[ $(file -b "$binary") == *", stripped"* ]] || fail "vy is not stripped: $(file -b "$binary")"
[[ -z $(readelf -p .comment "$binary" 2>/dev/null) ]] || fail "vy keeps the compiler's .comment"
# The package note names the package vy came from, for crash reports and
# scanners, and the Debian release it was built on, which is this one.
os=$(. /etc/os-release && echo "\"os\":\"$ID\",\"osVersion\":\"$VERSION_ID\"")
note=$(readelf -n "$binary" | sed -n 's/^ *Packaging Metadata: //p')
[[ $note == "{\"type\":\"deb\",\"name\":\"vy\",\"version\":\"$version\",\"architecture\":\"$architecture\",$os}" ]] ||
  fail "vy's package note: ${note:-none}"

expect_help_screen "the packaged vy" "$binary"

# Debian's documentation: the page and the changelog gzipped without a
# name or time, the licence in the machine-readable copyright format.
page=$installed/share/man/man1/vy.1.gz
header=$(file -b "$page")
[[ $header == *"max compression"* && $header != *"was "* && $header != *"last modified"* ]] ||
  fail "the page's gzip header: $header"
grep -q "$prefix/share/doc/vy/README.md" <(MANWIDTH=200 man -l "$page" 2>/dev/null) ||
  fail "the page does not name the README at $prefix/share/doc/vy/README.md"
doc=$installed/share/doc/vy
head -n 1 <(zcat "$doc/changelog.gz") | grep -qx "vy ($version) unstable; urgency=medium" ||
  fail "the changelog's first entry: $(zcat "$doc/changelog.gz" | head -n 1)"
head -n 1 "$doc/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not machine-readable: $(head -n 1 "$doc/copyright")"
grep -qx 'License: Expat' "$doc/copyright" || fail "the copyright file names no Expat licence"

if [[ $lintian == --lintian ]]; then
  # Tags of every level are shown; only errors and warnings fail.
  echo "lintian --pedantic --display-info $(basename "$package"):"
  lintian --pedantic --display-info --fail-on error,warning "$package" >"$work/lintian" 2>&1
  status=$?
  grep -v 'running with root privileges' "$work/lintian"
  [[ $status == 0 ]] || fail "lintian found an error or a warning (status $status)"
fi

finish "all package checks passed"
