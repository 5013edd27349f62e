#!/usr/bin/env bash
# Checks the source tarball as someone without git meets it: it unpacks to
# vy-<version>/ with no .git, carries the commit's time for reproducible
# builds, and the README's first command builds vy from it and runs it.
#
#   source_test.sh <source tarball> <version>
set -uo pipefail
tarball=$1
version=$2
source "$(dirname "$0")/../checks.sh"

[[ $(basename "$tarball") == "vy-$version.tar.gz" ]] || fail "the tarball is named $(basename "$tarball")"
tops=$(tar -tzf "$tarball" | cut -d/ -f1 | sort -u)
[[ $tops == "vy-$version" ]] || fail "the tarball's top level: $tops"
tar -xzf "$tarball" -C "$work"
source=$work/vy-$version
[[ ! -e $source/.git ]] || fail "the tarball holds .git"
epoch=$(cat "$source/packaging/source_date_epoch")
[[ $epoch =~ ^[0-9]+$ ]] || fail "the tarball carries no commit time: $epoch"
# Every member carries that time.
times=$(TZ=UTC tar -tvzf "$tarball" --full-time | awk '{ print $4 "T" $5 }' | sort -u)
[[ $times == "$(TZ=UTC date -d "@$epoch" +%FT%T)" ]] ||
  fail "member times: $times, commit time: $(TZ=UTC date -d "@$epoch" +%FT%T)"

mkdir "$work/home"
(cd "$source" && HOME=$work/home bash tools/run.sh --help) >"$work/stdout" 2>"$work/stderr"
status=$?
[[ $status == 0 ]] || fail "tools/run.sh --help exited with $status: $(tail -n 20 "$work/stderr")"
cmp -s "$work/stdout" "$help_screen_file" ||
  fail "tools/run.sh --help printed: $(cat "$work/stdout")"

finish "all source tarball checks passed"
