#!/usr/bin/env bash
# Makes a minimal root of Debian 11, 12 or 13, from this machine's own Debian
# mirror, once, keeps it as a tar file in /var/tmp, and prints that file's
# name. Debian 11's, the default, is for the tests that run vy on an older
# release than this one's, and try the fish completion with that release's
# fish (3.1), which it holds. Debian 12's and 13's hold what the Debian
# package depends on beyond the base system, so that the apt repository's
# test can install vy from the repository alone, with no mirror in the
# root's sources. The name says what the root holds, so that a root kept from
# before that lacks it is not taken. Needs root and debootstrap.
#
#   debian_root.sh [11|12|13]
set -euo pipefail
release=${1:-11}
case $release in
  11) suite=bullseye packages=fish ;;
  12) suite=bookworm packages=libcurl4 ;;
  13) suite=trixie packages=libcurl4t64 ;;
  *)
    echo "usage: debian_root.sh [11|12|13]" >&2
    exit 2
    ;;
esac
tarball=/var/tmp/vy-test-debian-$release-${packages//,/-}.tar

# Tests that run at once wait for the one that makes it.
exec {lock}>"$tarball.lock"
flock "$lock"
if [[ -f $tarball ]]; then
  echo "$tarball"
  exit 0
fi

mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
[[ -n $mirror ]] || mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
[[ -n $mirror ]] || {
  echo "debian_root.sh: no Debian mirror in this machine's apt sources" >&2
  exit 1
}
root=$(mktemp -d "${TMPDIR:-/tmp}/vy-root-XXXXXX")
trap 'rm -rf --one-file-system "$root" "$root.log"' EXIT
echo "Making a minimal Debian $release root with $packages, once, in $tarball" >&2
if ! debootstrap --variant=minbase --include="$packages" "$suite" "$root" "$mirror" \
  >"$root.log" 2>&1; then
  tail -n 20 "$root.log" >&2
  exit 1
fi
tar -C "$root" -cf "$tarball.part" . && mv "$tarball.part" "$tarball"
echo "$tarball"
