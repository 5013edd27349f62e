#!/usr/bin/env bash
# Makes the apt repository of a release in <dist>/apt, from the Debian
# packages in <dist>, signed with the release key, so that a Debian user
# who added it gets each new vy through apt upgrade:
#
#   apt/pool/main/v/vy/vy_<version>_<architecture>.deb
#   apt/dists/stable/Release, InRelease and Release.gpg
#   apt/dists/stable/main/binary-{amd64,arm64}/Packages, .gz and .xz
#   apt/vy-release.gpg    the keyring apt checks the repository with
#   apt/vy.sources        the deb822 source a user puts in /etc/apt/sources.list.d/
#
# It reads two files of <keys>, a key set of tools/release-keys.sh:
# vy-release-secret.asc, the release key's secret part (with no
# passphrase, or gpg asks for it), imported into a GnuPG home of this
# run's own; and vy-release.gpg, the key's certificate as a binary
# keyring, which is published as it is and whose key signs. <address> is
# where the maintainers publish the apt folder; vy.sources names it.
# Given <keys> without the secret part, it makes the same repository
# unsigned: tools/verify-release.sh compares a rebuild so.
#
# All but the two signatures is the same, byte for byte, for the same
# packages and SOURCE_DATE_EPOCH (the Release file's date); the signatures
# carry the time they were made.
#
#   apt_repository.sh <dist> <keys> <address>
set -euo pipefail
dist=$1
keys=$2
address=$3
: "${SOURCE_DATE_EPOCH:?apt_repository.sh needs SOURCE_DATE_EPOCH}"
umask 022
export LC_ALL=C TZ=UTC

keyring=$keys/vy-release.gpg
# A GnuPG home of this run's own, so the user's keyring stays as it was;
# its agent ends with it.
home=$(mktemp -d)
trap 'gpgconf --homedir "$home" --kill gpg-agent 2>/dev/null; rm -rf "$home"' EXIT
fingerprint=$(gpg --homedir "$home" --batch --quiet --with-colons --show-keys "$keyring" |
  awk -F: '$1 == "fpr" { print $10; exit }')
[[ -n $fingerprint ]] || {
  echo "apt_repository.sh: no key in $keyring" >&2
  exit 1
}
signed=false
if [[ -f $keys/vy-release-secret.asc ]]; then
  signed=true
  gpg --homedir "$home" --batch --quiet --import "$keys/vy-release-secret.asc" 2>/dev/null || {
    echo "apt_repository.sh: gpg cannot import $keys/vy-release-secret.asc" >&2
    exit 1
  }
fi

apt=$dist/apt
rm -rf "$apt"
mkdir -p "$apt/pool/main/v/vy"
cp "$dist"/vy_*.deb "$apt/pool/main/v/vy/"
cp "$keyring" "$apt/vy-release.gpg"

# Paths in the indexes are relative to the repository's top, as apt asks
# for them; each processor's index lists only its own packages.
architectures="amd64 arm64"
for architecture in $architectures; do
  index=$apt/dists/stable/main/binary-$architecture
  mkdir -p "$index"
  (cd "$apt" && apt-ftparchive --arch "$architecture" packages pool) >"$index/Packages"
  gzip -9n <"$index/Packages" >"$index/Packages.gz"
  xz -9 --threads=1 <"$index/Packages" >"$index/Packages.xz"
done

# apt-ftparchive lists the indexes in name order, whatever order the
# file system gives them in. The Release file is made aside, so that it
# does not list itself.
date=$(date -u -d "@$SOURCE_DATE_EPOCH" '+%a, %d %b %Y %H:%M:%S UTC')
release=$(mktemp)
trap 'gpgconf --homedir "$home" --kill gpg-agent 2>/dev/null; rm -rf "$home" "$release"' EXIT
apt-ftparchive \
  -o APT::FTPArchive::Release::Origin=vy \
  -o APT::FTPArchive::Release::Label=vy \
  -o APT::FTPArchive::Release::Suite=stable \
  -o APT::FTPArchive::Release::Codename=stable \
  -o APT::FTPArchive::Release::Architectures="$architectures" \
  -o APT::FTPArchive::Release::Components=main \
  -o APT::FTPArchive::Release::Description="The releases of vy" \
  -o APT::FTPArchive::Release::Date="$date" \
  release "$apt/dists/stable" >"$release"
mv "$release" "$apt/dists/stable/Release"

sign() { gpg --homedir "$home" --batch --quiet --pinentry-mode loopback --yes --local-user "$fingerprint" --digest-algo SHA512 "$@"; }
if $signed; then
  sign --clearsign -o "$apt/dists/stable/InRelease" "$apt/dists/stable/Release"
  sign --detach-sign --armor -o "$apt/dists/stable/Release.gpg" "$apt/dists/stable/Release"
fi

cat >"$apt/vy.sources" <<EOF
Types: deb
URIs: $address
Suites: stable
Components: main
Signed-By: /etc/apt/keyrings/vy-release.gpg
EOF
