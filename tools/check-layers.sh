#!/usr/bin/env bash
# Checks that the folders of src/ include each other as the map in
# HACKING.md ("A map") says, and that the map says no more than they do.
# The map is the one table of what may include what: a layer is added by
# adding its line there. Each line is `name → folder, folder`, or a name
# alone for one that includes no other folder, with an optional note in
# parentheses after it; a name is a folder of src/ or a file directly in it.
#
# A folder's tests count as the folder: they build into its own test
# program, which links its library, so a test that reaches a folder the
# map does not give it is a dependency like any other. What the tests
# share in tests/support/ is not a folder of src/ and is not looked at.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# The fenced block that follows the heading, one line a name.
map=$(awk '/^## A map$/ { in_section = 1; next }
           in_section && /^```/ { if (in_block) exit; in_block = 1; next }
           in_block' HACKING.md)
if [[ -z $map ]]; then
  echo "check-layers: no map found under \"## A map\" in HACKING.md" >&2
  exit 1
fi

declare -A allowed  # name -> " folder folder " it may include
while IFS= read -r line; do
  line=$(sed -E 's/[[:space:]]+\(.*\)[[:space:]]*$//' <<<"$line")
  [[ $line =~ ^[[:space:]]*$ ]] && continue
  name=$(sed -E 's/[[:space:]]*→.*//; s/^[[:space:]]+//; s/[[:space:]]+$//' <<<"$line")
  targets=()
  if [[ $line == *→* ]]; then
    read -ra targets <<<"$(sed -E 's/.*→//; s/,/ /g' <<<"$line")"
  fi
  allowed[$name]=" ${targets[*]} "
done <<<"$map"

# The names the tree has: each folder of src/, and each file directly in it.
names=()
for path in src/*; do
  if [[ -d $path || $path == *.cc ]]; then names+=("${path#src/}"); fi
done

failed=0
fail() {
  echo "check-layers: $*" >&2
  failed=1
}

for name in "${!allowed[@]}"; do
  [[ -e src/$name ]] || fail "HACKING.md's map names $name, which src/ does not have"
done

for name in "${names[@]}"; do
  if [[ -z ${allowed[$name]+set} ]]; then
    fail "src/$name has no line in HACKING.md's map; add what it includes there"
    continue
  fi
  if [[ -d src/$name ]]; then
    files=$(find "src/$name" -maxdepth 1 -type f \( -name '*.cc' -o -name '*.h' \) | sort)
  else
    files=src/$name
  fi
  declare -A used=()
  # Each `#include "folder/..."` of another folder of src/, as file:folder:line.
  while IFS=: read -r file folder include; do
    [[ -d src/$folder && $folder != "$name" ]] || continue
    used[$folder]=1
    if [[ ${allowed[$name]} != *" $folder "* ]]; then
      may=$(sed -E 's/^ +//; s/ +$//; s/ /, /g' <<<"${allowed[$name]}")
      fail "$file: $include: HACKING.md's map lets $name include ${may:-no other folder}," \
        "not $folder/"
    fi
  done < <(for file in $files; do
    sed -nE 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"(([^/"]+)/[^"]*)".*|'"$file"':\2:#include "\1"|p' "$file"
  done)
  for folder in ${allowed[$name]}; do
    [[ -n ${used[$folder]+set} ]] ||
      fail "HACKING.md's map has $name → $folder, but nothing in src/$name includes $folder/"
  done
  unset used
done

if ((failed)); then
  exit 1
fi
echo "Every include between the folders of src/ is one HACKING.md's map allows."
