#!/usr/bin/env bash
# Checks that tools/verify-release.sh refuses a release that is not what
# it should be, and names what is wrong: a changed artifact, files added
# and taken away, and signatures that do not match. It compares copies of
# a release with that release (--rebuilt), so that no case costs a build;
# that it passes on a real rebuild, release_test.sh shows. The changed
# copies are signed again with the release's own key set, as a thief of
# that key would; a second set stands for keys that are not the release's.
#
#   verify_release_test.sh <repository> <dist> <keys> <other keys>
set -uo pipefail
repository=$1
dist=$2
release_keys=$3
other_keys=$4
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
# Lists the checksums of every file as tools/release.sh does: all at the
# top but SHA256SUMS, its signatures and the public keys.
resum() {
  (cd "$1" && find . -maxdepth 1 -type f ! -name 'SHA256SUMS*' ! -name 'vy-release*' \
    ! -name vy-codesign.pem -printf '%P\n' | LC_ALL=C sort | xargs sha256sum -- \
    >"$work/SHA256SUMS") && mv "$work/SHA256SUMS" "$1/"
}

# The release key, in a GnuPG home of the test's own.
export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
trap 'gpgconf --kill gpg-agent; rm -rf "$work"' EXIT
timeout 1m gpg --batch --quiet --import "$release_keys/vy-release-secret.asc" 2>/dev/null ||
  fail "gpg could not import the release key"
sign() {
  timeout 1m gpg --batch --yes --armor --detach-sign -o "$1/SHA256SUMS.asc" "$1/SHA256SUMS" &&
    timeout 1m minisign -S -s "$release_keys/vy-release.minisign.key" -m "$1/SHA256SUMS" >/dev/null
}
checksum_keys=(--openpgp "$release_keys/vy-release.asc"
  --minisign "$release_keys/vy-release.minisign.pub")
keys=("${checksum_keys[@]}" --authenticode "$release_keys/vy-codesign.pem")

echo "--- a copy of the release"
signed=$work/signed
cp -a "$dist" "$signed"
verify 0 "the copy" "${keys[@]}" --rebuilt "$dist" "$signed"
expect_output "the copy" "good signatures by $release_keys/vy-release.asc"
expect_output "the copy" "good Authenticode signatures by $release_keys/vy-codesign.pem"

echo "--- a rebuild with no key to check the scripts it would run"
verify 2 "no key" "$signed"
expect_output "no key" "give --openpgp or --minisign"

echo "--- the copy against keys that are not the release's"
verify 1 "other keys" --openpgp "$other_keys/vy-release.asc" \
  --minisign "$other_keys/vy-release.minisign.pub" --authenticode "$other_keys/vy-codesign.pem" \
  --rebuilt "$dist" "$signed"
expect_output "other keys" "FAILED: SHA256SUMS.asc: "
expect_output "other keys" "FAILED: apt/dists/stable/InRelease: "
expect_output "other keys" "FAILED: SHA256SUMS.minisig is not a good signature"
expect_output "other keys" "FAILED: $msi: no good Authenticode signature"

echo "--- a changed artifact, as published"
changed=$work/changed
cp -a "$signed" "$changed"
flip_byte "$changed/$msi" $(($(stat -c %s "$changed/$msi") / 2)) || fail "could not change $msi"
verify 1 "a changed artifact" "${keys[@]}" --rebuilt "$dist" "$changed"
expect_output "a changed artifact" "FAILED: not what SHA256SUMS lists: $msi"

echo "--- a changed artifact with its checksum changed too"
resum "$changed"
verify 1 "a changed checksum" "${checksum_keys[@]}" --rebuilt "$dist" "$changed"
expect_output "a changed checksum" "FAILED: SHA256SUMS.asc: "
expect_output "a changed checksum" "FAILED: SHA256SUMS.minisig is not a good signature"

echo "--- that signed again, a file added and one taken away"
rm "$changed/$zip"
echo stray >"$changed/stray.txt"
resum "$changed"
sign "$changed" || fail "could not sign SHA256SUMS"
verify 1 "a changed release" "${checksum_keys[@]}" --rebuilt "$dist" "$changed"
expect_output "a changed release" "FAILED: $msi differs from the rebuild"
expect_output "a changed release" "FAILED: stray.txt is in $changed alone"
expect_output "a changed release" "FAILED: $zip is in the rebuild alone"

echo "--- a key given, its signature missing"
rm "$signed/SHA256SUMS.minisig"
verify 1 "a missing signature" "${keys[@]}" --rebuilt "$dist" "$signed"
expect_output "a missing signature" "FAILED: no SHA256SUMS.minisig beside SHA256SUMS"

finish "verify-release.sh names every fault of a changed release"
