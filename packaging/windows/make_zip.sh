#!/usr/bin/env bash
# Makes the zip for Windows users: vy.exe, README.txt and LICENSE.txt at
# its top level, the two texts with Windows line ends. The same inputs
# give the same bytes whatever the umask, the time zone, the user or the
# folders: every member has the time SOURCE_DATE_EPOCH names, a fixed
# mode and no extra fields (those carry local times and uid/gid).
#
#   SOURCE_DATE_EPOCH=<seconds> make_zip.sh <stripped vy.exe> <source directory> <out.zip>
set -euo pipefail
if (($# != 3)); then
  echo "usage: SOURCE_DATE_EPOCH=<seconds> $0 <stripped vy.exe> <source directory> <out.zip>" >&2
  exit 64
fi
if [[ ! ${SOURCE_DATE_EPOCH:-} =~ ^[0-9]+$ ]]; then
  echo "$0: SOURCE_DATE_EPOCH must be set to the release commit's time in seconds" \
    "(git log -1 --format=%ct)" >&2
  exit 1
fi
exe=$1
source=$2
out=$(realpath -m "$3")
for file in "$exe" "$source/README.md" "$source/LICENSE"; do
  [[ -f $file ]] || { echo "$0: no file $file" >&2; exit 1; }
done
command -v zip >/dev/null || { echo "$0: zip is not installed" >&2; exit 1; }

stage=$(mktemp -d "${TMPDIR:-/tmp}/vy-zip-XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp "$exe" "$stage/vy.exe"
# Any CR already there is dropped first, so that none is doubled.
sed 's/\r*$/\r/' "$source/README.md" >"$stage/README.txt"
sed 's/\r*$/\r/' "$source/LICENSE" >"$stage/LICENSE.txt"
chmod 0755 "$stage/vy.exe"
chmod 0644 "$stage/README.txt" "$stage/LICENSE.txt"
# A zip holds times as local clock readings: read them in UTC.
export TZ=UTC
touch -d "@$SOURCE_DATE_EPOCH" "$stage/vy.exe" "$stage/README.txt" "$stage/LICENSE.txt"

rm -f "$out"
# -X: no extra fields; -D: no folder entries; the members in this order.
(cd "$stage" && zip -q -X -D -9 "$stage/vy.zip" vy.exe README.txt LICENSE.txt)
chmod 0644 "$stage/vy.zip"
mv "$stage/vy.zip" "$out"
