#!/usr/bin/env bash
# Tries a release's apt repository as a Debian user meets it, in a root of
# its own of the Debian release the packages were built on, 12 or 13, for
# that is the one they are for (tests/packages/debian_root.sh, made once
# and kept), with
# the repository copied in and added as vy.sources says, but reached as
# file:/srv/apt: vy installs and runs, and the arm64 package downloads; a
# newer vy, signed again with the same key, arrives through apt-get
# upgrade; an index changed after signing, and a repository signed by
# another key, are refused. The root's sources hold no Debian mirror: the
# root has vy's dependencies already, so nothing comes from outside.
# Needs root, for chroot.
#
#   apt_repository_test.sh <dist> <keys> <other keys> <version>
#
# <dist> is the release's folder, with apt/ in it; <keys> the key set it
# was signed with (tools/release-keys.sh), which the newer state is signed
# with too; <other keys> another set, whose repository is to be refused.
set -uo pipefail
dist=$1
keys=$2
other_keys=$3
version=$4
source "$(dirname "$0")/../checks.sh"
here=$(cd "$(dirname "$0")" && pwd)
maker=$here/../../packaging/debian/apt_repository.sh
apt=$dist/apt

for file in dists/stable/InRelease dists/stable/Release dists/stable/Release.gpg \
  dists/stable/main/binary-{amd64,arm64}/Packages{,.gz,.xz} vy.sources vy-release.gpg; do
  [[ -f $apt/$file ]] || fail "the repository lacks $file"
done
for architecture in amd64 arm64; do
  cmp -s "$dist/vy_${version}_$architecture.deb" "$apt/pool/main/v/vy/vy_${version}_$architecture.deb" ||
    fail "the pool lacks the release's package for $architecture"
done
keyring=$(sed -n 's/^Signed-By: *//p' "$apt/vy.sources")
[[ $keyring == /etc/apt/keyrings/vy-release.gpg ]] || fail "vy.sources: Signed-By: $keyring"

debian=$(. /etc/os-release && echo "${VERSION_ID%%.*}")
[[ $debian == 1[23] ]] || debian=12
tarball=$(timeout 8m bash "$here/debian_root.sh" "$debian") || {
  fail "making a Debian $debian root"
  finish ""
}
root=$work/root
mkdir "$root"
tar -xf "$tarball" -C "$root" || fail "unpacking the Debian $debian root"
# The root's top keeps the mode of the folder it was made in, which apt's
# own user, who fetches for it, could not enter.
chmod 755 "$root"
: >"$root/etc/apt/sources.list"
rm -f "$root/etc/apt/sources.list.d/debian.sources"
cp "$apt/vy-release.gpg" "$root$keyring"
sed 's|^URIs: .*|URIs: file:/srv/apt|' "$apt/vy.sources" >"$root/etc/apt/sources.list.d/vy.sources"
mkdir -p "$root/tmp/home"

# Runs a command in the root, its output in $work/out.
in_root() {
  timeout 3m chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp/home \
    DEBIAN_FRONTEND=noninteractive "$@" >"$work/out" 2>&1
}
# Puts a state of the repository where the root's source points. With
# --afresh, apt forgets what it read before, as a machine that adds the
# repository for the first time.
publish() {
  rm -rf "$root/srv/apt"
  cp -r "$1" "$root/srv/apt"
  [[ ${2:-} == --afresh ]] && rm -rf "$root/var/lib/apt/lists"/*
  return 0
}
# A copy of the release's packages, with the repository made from them
# by the release's maker and signed from <keys>.
#   repository <folder> <keys> [<more packages>...]
repository() {
  local folder=$1 signer=$2
  shift 2
  mkdir -p "$folder"
  cp "$dist"/vy_*.deb "$@" "$folder/"
  SOURCE_DATE_EPOCH=$(date +%s) timeout 1m bash "$maker" "$folder" "$signer" file:/srv/apt ||
    fail "making a repository in $folder"
}

echo "--- apt-get update and install vy"
in_root dpkg --add-architecture arm64
publish "$apt"
in_root apt-get update || fail "apt-get update: $(cat "$work/out")"
grep -E '^(W|E): ' "$work/out" && fail "apt-get update warned"
in_root apt-get install -y vy || fail "apt-get install vy: $(cat "$work/out")"
in_root dpkg-query -W -f '${Version}' vy
[[ $(cat "$work/out") == "$version" ]] || fail "vy installed at version $(cat "$work/out")"
in_root vy --help
cmp -s "$work/out" "$help_screen_file" || fail "vy --help printed: $(cat "$work/out")"
echo "vy $version installed from the repository, and vy --help ran"
in_root sh -c 'cd /tmp && apt-get download vy:arm64' || fail "apt-get download vy:arm64: $(cat "$work/out")"
cmp -s "$root/tmp/vy_${version}_arm64.deb" "$dist/vy_${version}_arm64.deb" ||
  fail "apt-get download vy:arm64 did not bring the release's arm64 package"
echo "apt-get download vy:arm64 brought the release's arm64 package"

echo "--- a newer vy arrives through apt-get upgrade"
newer=$version+1
package=$work/package
dpkg-deb -R "$dist/vy_${version}_amd64.deb" "$package"
sed -i "s/^Version: .*/Version: $newer/" "$package/DEBIAN/control"
dpkg-deb --root-owner-group -b "$package" "$work/vy_${newer}_amd64.deb" >/dev/null ||
  fail "building vy $newer"
repository "$work/newer" "$keys" "$work/vy_${newer}_amd64.deb"
publish "$work/newer/apt"
in_root apt-get update || fail "apt-get update to the newer state: $(cat "$work/out")"
in_root apt-get upgrade -y || fail "apt-get upgrade: $(cat "$work/out")"
in_root dpkg-query -W -f '${Version}' vy
[[ $(cat "$work/out") == "$newer" ]] || fail "after apt-get upgrade, vy is at $(cat "$work/out")"
echo "apt-get upgrade took vy from $version to $(cat "$work/out")"

echo "--- an index changed after signing is refused"
cp -r "$apt" "$work/changed"
index=$work/changed/dists/stable/main/binary-amd64
sed -i "s/^Version: .*/Version: $version+9/" "$index/Packages"
gzip -9n <"$index/Packages" >"$index/Packages.gz"
xz -9 <"$index/Packages" >"$index/Packages.xz"
publish "$work/changed" --afresh
in_root apt-get update && fail "apt-get update took a changed Packages file"
grep -E 'Hash Sum mismatch|unexpected size' "$work/out" ||
  fail "apt-get update gave another reason: $(cat "$work/out")"
grep -rqs "^Version: $version+9" "$root/var/lib/apt/lists" && fail "apt kept the changed index"

echo "--- a repository signed by another key is refused"
repository "$work/other" "$other_keys"
publish "$work/other/apt" --afresh
in_root apt-get update && fail "apt-get update took a repository signed by another key"
# Debian 12's apt checks with gpgv, Debian 13's with sqv: each names the
# key it lacks in its own words.
grep -E 'NO_PUBKEY|Missing key [0-9A-F]+, which is needed to verify signature' "$work/out" ||
  fail "apt-get update gave another reason: $(cat "$work/out")"
compgen -G "$root/var/lib/apt/lists/*_srv_apt_*Packages*" &&
  fail "apt kept the index of a repository signed by another key"

finish "the apt repository installs, upgrades and refuses what it must"
