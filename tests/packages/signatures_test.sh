#!/usr/bin/env bash
# Checks a release made with a key set as its users would check it: each
# signature verifies with the set's public parts as the release publishes
# them, and fails for a SHA256SUMS one byte off and for another set's key,
# so that a check that passes whatever it is given cannot hide here. The
# same for the Authenticode signatures of vy.exe, in the zip and in the
# MSI, and of the MSI itself.
#
#   signatures_test.sh <dist> <key set it was signed with> <another key set> <version>
set -uo pipefail
if (($# != 4)); then
  echo "usage: $0 <dist> <keys> <other keys> <version>" >&2
  exit 64
fi
dist=$(realpath "$1")
keys=$(realpath "$2")
other=$(realpath "$3")
version=$4
source "$(dirname "$0")/../checks.sh"

# What the release publishes must be the set's public parts, and nothing
# secret of it.
for name in vy-release.asc vy-release.gpg vy-release.minisign.pub vy-codesign.pem; do
  cmp -s "$dist/$name" "$keys/$name" || fail "dist/$name is not the key set's $name"
done
for name in vy-release-secret.asc vy-release.minisign.key vy-codesign.key; do
  [[ ! -e $dist/$name ]] || fail "the release holds the secret $name"
done
# Signed before the checksums were taken: else a signed file fails its sum.
(cd "$dist" && timeout 1m sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match dist/"

# --- SHA256SUMS, both ways, as given, one byte off, and against another key.
cp "$dist/SHA256SUMS" "$work/SHA256SUMS.flipped"
flip_byte "$work/SHA256SUMS.flipped" 10
# gpgv reads a keyring given as a path with a slash; apt hands it the same file.
openpgp() { timeout 1m gpgv --keyring "$1" "$dist/SHA256SUMS.asc" "$2" >"$work/gpgv.log" 2>&1; }
openpgp "$keys/vy-release.gpg" "$dist/SHA256SUMS" ||
  fail "SHA256SUMS.asc does not verify: $(cat "$work/gpgv.log")"
! openpgp "$keys/vy-release.gpg" "$work/SHA256SUMS.flipped" ||
  fail "SHA256SUMS.asc verifies a SHA256SUMS one byte off"
! openpgp "$other/vy-release.gpg" "$dist/SHA256SUMS" ||
  fail "SHA256SUMS.asc verifies with another key set's certificate"

minisign_verify() {
  timeout 1m minisign -V -p "$1" -m "$2" -x "$dist/SHA256SUMS.minisig" >"$work/minisign.log" 2>&1
}
minisign_verify "$keys/vy-release.minisign.pub" "$dist/SHA256SUMS" ||
  fail "SHA256SUMS.minisig does not verify: $(cat "$work/minisign.log")"
# The trusted comment is signed too: it names what was signed.
grep -qx "Trusted comment: vy $version SHA256SUMS" "$work/minisign.log" ||
  fail "SHA256SUMS.minisig's trusted comment: $(cat "$work/minisign.log")"
! minisign_verify "$keys/vy-release.minisign.pub" "$work/SHA256SUMS.flipped" ||
  fail "SHA256SUMS.minisig verifies a SHA256SUMS one byte off"
! minisign_verify "$other/vy-release.minisign.pub" "$dist/SHA256SUMS" ||
  fail "SHA256SUMS.minisig verifies with another key set's public key"

# --- Authenticode: the zip's vy.exe, the MSI's own, and the MSI.
authenticode() {
  timeout 1m osslsigncode verify -CAfile "$1" -in "$2" >"$work/osslsigncode.log" 2>&1
}
mkdir "$work/zip" "$work/msi"
timeout 1m unzip -q "$dist/vy-$version-windows-x86_64.zip" vy.exe -d "$work/zip" ||
  fail "cannot unpack the zip"
timeout 1m msiextract -C "$work/msi" "$dist/vy-$version-x64.msi" >/dev/null ||
  fail "cannot unpack the MSI"
msi_exe=$(find "$work/msi" -name vy.exe)
# The MSI takes in the very vy.exe that the zip has, signed before either.
cmp -s "$work/zip/vy.exe" "$msi_exe" || fail "the MSI's vy.exe is not the zip's"
for file in "$work/zip/vy.exe" "$dist/vy-$version-x64.msi"; do
  name=${file##*/}
  authenticode "$keys/vy-codesign.pem" "$file" ||
    fail "$name's Authenticode signature does not verify: $(cat "$work/osslsigncode.log")"
  ! authenticode "$other/vy-codesign.pem" "$file" ||
    fail "$name's Authenticode signature verifies with another key set's certificate"
  cp "$file" "$work/flipped-$name"
  # Halfway in: the program's code, or the MSI's tables and cabinet.
  flip_byte "$work/flipped-$name" $(($(stat -c %s "$file") / 2))
  ! authenticode "$keys/vy-codesign.pem" "$work/flipped-$name" ||
    fail "$name's Authenticode signature verifies the file one byte off"
done

finish "every signature verifies, and none verifies a changed file or another key"
