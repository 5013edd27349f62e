#!/usr/bin/env bash
# Makes a minimal root of a Debian release, from this machine's own Debian
# mirror, and keeps it as a tar file, for the tests that run vy on another
# release than this one's. Needs root and debootstrap.
#
#   debian_root.sh <suite> <tar file>
set -euo pipefail
suite=$1
tarball=$2
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
[[ -n $mirror ]] || mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
[[ -n $mirror ]] || {
  echo "debian_root.sh: no Debian mirror in this machine's apt sources" >&2
  exit 1
}
root=$(mktemp -d "${TMPDIR:-/tmp}/vy-root-XXXXXX")
trap 'rm -rf --one-file-system "$root"' EXIT
echo "Making a minimal Debian $suite root, once, in $tarball" >&2
if ! debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$root.log" 2>&1; then
  tail -n 20 "$root.log" >&2
  rm -f "$root.log"
  exit 1
fi
rm -f "$root.log"
mkdir -p "$(dirname "$tarball")"
tar -C "$root" -cf "$tarball.part" . && mv "$tarball.part" "$tarball"
