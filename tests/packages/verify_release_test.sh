#!/usr/bin/env bash
# Checks that tools/verify-release.sh refuses a release that is not what
# it should be, and names what is wrong: a changed artifact, files added
# and taken away, and signatures that do not match. It compares copies of
# a release with that release (--rebuilt), so that no case costs a build;
# that it passes on a real rebuild, release_test.sh shows. The signatures
# are made with keys of its own.
#
#   verify_release_test.sh <repository> <dist>
set -uo pipefail
repository=$1
dist=$2
source "$(dirname "$0")/../checks.sh"
verify=$repository/tools/verify-release.sh
version=$(sed -n 's/^project(vy VERSION \([0-9.]*\) .*/\1/p' "$repository/CMakeLists.txt")
msi=vy-$version-x64.msi
zip=vy-$version-windows-x86_64.zip

# Runs the script; its output is left in $work/output.
#   verify <expected status> <what the case is> <argument>...
verify() {
  local expected=$1 what=$2 status
  shift 2
  timeout 2m bash "$verify" "$@" >"$work/output" 2>&1
  status=$?
  [[ $status == "$expected" ]] || fail "$what: exited with $status: $(cat "$work/output")"
}
expect_output() {
  grep -qF -- "$2" "$work/output" || fail "$1: no line says \"$2\": $(cat "$work/output")"
}
# Flips one byte in the middle of a file.
flip_byte() {
  local size
  size=$(stat -c %s "$1")
  printf '\xff' | cmp -s - <(tail -c +$((size / 2 + 1)) "$1" | head -c 1) && return 1
  printf '\xff' | dd of="$1" bs=1 seek=$((size / 2)) conv=notrunc status=none
}
# Lists the checksums of every file but SHA256SUMS and its signatures.
resum() {
  (cd "$1" && ls | grep -v '^SHA256SUMS' | xargs sha256sum -- >"$work/SHA256SUMS") &&
    mv "$work/SHA256SUMS" "$1/"
}

# The keys: an OpenPGP certificate and a minisign key pair.
export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
trap 'gpgconf --kill gpg-agent; rm -rf "$work"' EXIT
timeout 1m gpg --batch --quiet --passphrase '' --quick-gen-key 'vy test <test@vy.invalid>' \
  ed25519 sign never 2>/dev/null || fail "gpg could not make a key"
gpg --batch --armor --export >"$work/release.asc"
timeout 1m minisign -G -W -p "$work/release.pub" -s "$work/release.key" >/dev/null ||
  fail "minisign could not make a key"
sign() {
  timeout 1m gpg --batch --yes --armor --detach-sign -o "$1/SHA256SUMS.asc" "$1/SHA256SUMS" &&
    timeout 1m minisign -S -s "$work/release.key" -m "$1/SHA256SUMS" >/dev/null
}
keys=(--openpgp "$work/release.asc" --minisign "$work/release.pub")

echo "--- a signed copy of the release"
signed=$work/signed
cp -a "$dist" "$signed"
sign "$signed" || fail "could not sign SHA256SUMS"
verify 0 "the signed copy" "${keys[@]}" --rebuilt "$dist" "$signed"
expect_output "the signed copy" "good signatures by $work/release.asc"

echo "--- a changed artifact, as published"
changed=$work/changed
cp -a "$signed" "$changed"
flip_byte "$changed/$msi" || fail "could not change $msi"
verify 1 "a changed artifact" "${keys[@]}" --rebuilt "$dist" "$changed"
expect_output "a changed artifact" "FAILED: not what SHA256SUMS lists: $msi"

echo "--- a changed artifact with its checksum changed too"
resum "$changed"
verify 1 "a changed checksum" "${keys[@]}" --rebuilt "$dist" "$changed"
expect_output "a changed checksum" "FAILED: SHA256SUMS.asc: "
expect_output "a changed checksum" "FAILED: SHA256SUMS.minisig is not a good signature"

echo "--- that signed again, a file added and one taken away"
rm "$changed/$zip"
echo stray >"$changed/stray.txt"
resum "$changed"
sign "$changed" || fail "could not sign SHA256SUMS"
verify 1 "a changed release" "${keys[@]}" --rebuilt "$dist" "$changed"
expect_output "a changed release" "FAILED: $msi differs from the rebuild"
expect_output "a changed release" "FAILED: stray.txt is in $changed alone"
expect_output "a changed release" "FAILED: $zip is in the rebuild alone"

echo "--- a key given, its signature missing"
rm "$signed/SHA256SUMS.minisig"
verify 1 "a missing signature" "${keys[@]}" --rebuilt "$dist" "$signed"
expect_output "a missing signature" "FAILED: no SHA256SUMS.minisig beside SHA256SUMS"

finish "verify-release.sh names every fault of a changed release"
