#!/usr/bin/env bash
# Leaves a linked vy's .note.package holding vy's own note alone. Debian
# 13's cross start files (crt1.o and its kin, of cross-toolchain-base)
# carry a package note of their own, which the link keeps beside vy's: a
# program is one package, and a reader that takes the first note would
# name the tool chain. Where vy's note is all there is, the program is
# left as it is.
#
#   own_package_note.sh <objcopy> <program> <the note's JSON>
set -euo pipefail
export LC_ALL=C
objcopy=$1
program=$2
json=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 32-bit number as the little-endian bytes of both processors vy is
# built for.
le32() {
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)) \
    $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"
}
# The note as the linker writes it: the name "FDO", the type
# FDO_PACKAGING_METADATA, the JSON and NULs to a multiple of 4 bytes, all
# of them counted as its size.
size=$(((${#json} + 4) / 4 * 4))
{
  le32 4
  le32 "$size"
  le32 $((0xcafe1a7e))
  printf 'FDO\0'
  printf '%s' "$json"
  for ((padding = ${#json}; padding < size; padding++)); do printf '\0'; done
} >"$work/note"

"$objcopy" --dump-section .note.package="$work/linked" "$program"
cmp -s "$work/note" "$work/linked" ||
  "$objcopy" --update-section .note.package="$work/note" "$program"
