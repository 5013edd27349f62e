#!/usr/bin/env bash
# Checks a Linux tarball as a user meets it: what it unpacks to, with
# which modes and owners, and the vy inside, run from there and in the
# roots of other systems (an arm64 one under qemu). Its name ends in the
# processor that vy is built for.
#
#   tarball_test.sh <tarball> <version>
set -uo pipefail
tarball=$1
version=$2
source "$(dirname "$0")/../checks.sh"

top=vy-$version
members=$(tar -tvzf "$tarball" | awk '{ print $1, $2, $6 }')
expected="drwxr-xr-x 0/0 $top/
-rw-r--r-- 0/0 $top/LICENSE
-rw-r--r-- 0/0 $top/README.md
-rw-r--r-- 0/0 $top/_vy
-rwxr-xr-x 0/0 $top/vy
-rw-r--r-- 0/0 $top/vy.1
-rw-r--r-- 0/0 $top/vy.bash
-rw-r--r-- 0/0 $top/vy.fish"
[[ $members == "$expected" ]] || fail "the tarball holds:
$members
expected:
$expected"

tar -xzf "$tarball" -C "$work"
unpacked=$work/$top
read -r machine _ < <(processor_of "$unpacked/vy")
[[ -n $machine ]] || fail "vy is built for no known processor: $(file -b "$unpacked/vy")"
[[ $(basename "$tarball") == "vy-$version-linux-$machine.tar.gz" ]] ||
  fail "the tarball is named $(basename "$tarball")"
expect_help_screen "the unpacked vy" "$unpacked/vy"
[[ $(file -b "$unpacked/vy") == *", stripped"* ]] || fail "vy is not stripped"
# Its package note names the tarball, for any Linux.
note=$(readelf -n "$unpacked/vy" | sed -n 's/^ *Packaging Metadata: //p')
[[ $note == "{\"type\":\"tar\",\"name\":\"vy\",\"version\":\"$version\",\"architecture\":\"$machine\",\"os\":\"linux\"}" ]] ||
  fail "vy's package note: ${note:-none}"

# The README says to put the page and the README below /usr/local.
grep -q /usr/local/share/doc/vy/README.md <(MANWIDTH=200 man -l "$unpacked/vy.1" 2>/dev/null) ||
  fail "the page does not name /usr/local/share/doc/vy/README.md"
for shell_file in vy.bash _vy vy.fish; do
  grep -q '^# .* completion for vy' "$unpacked/$shell_file" || fail "$shell_file is no completion"
done

# The vy inside runs on any Linux.
bash "$(dirname "$0")/static_vy_test.sh" "$unpacked/vy" || fail "the static vy"

finish "all tarball checks passed"
