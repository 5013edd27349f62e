#!/usr/bin/env bash
# Makes a fresh set of keys for signing vy's releases in a new folder, and
# prints the fingerprints to publish. The maintainers make it once, keep
# the secret files offline and hand the folder to tools/release.sh as
# VY_RELEASE_KEYS (see "Signed releases" in HACKING.md); the tests make a
# throwaway one. The folder holds:
#
#   vy-release.asc             the OpenPGP certificate (public key), armored: SHA256SUMS.asc
#   vy-release.gpg             the same certificate, binary: the keyring for apt's Signed-By
#   vy-release-secret.asc      the OpenPGP secret key, armored, to import into a GnuPG home
#   vy-release.minisign.pub    the minisign public key: SHA256SUMS.minisig
#   vy-release.minisign.key    the minisign secret key
#   vy-codesign.pem            the Authenticode certificate, self-signed, PEM: vy.exe and the MSI
#   vy-codesign.key            its private key, PEM
#
# The *.asc, *.gpg, *.pub and *.pem files are public; vy-release-secret.asc
# and the *.key files are not. A maintainer with a code-signing certificate
# from an authority puts it and its key in place of the self-signed pair.
#
# The secret keys get no passphrase, so that the tests and an unattended
# run need no one at the keyboard; a maintainer's real keys should get one
# (HACKING.md says how, and how the release then asks for it).
#
#   release-keys.sh <new folder>
set -euo pipefail
if (($# != 1)); then
  echo "usage: $0 <new folder>" >&2
  exit 64
fi
keys=$1
if [[ -e $keys ]] && [[ -n $(ls -A "$keys") ]]; then
  echo "$0: $keys is not empty: a key set is never made over another" >&2
  exit 1
fi
for tool in gpg minisign openssl; do
  command -v "$tool" >/dev/null || {
    echo "$0: $tool is not installed (bash tools/setup.sh release)" >&2
    exit 1
  }
done
# What is secret is readable by its owner alone, from the moment it exists.
umask 077
mkdir -p "$keys"
keys=$(cd "$keys" && pwd)

# --- OpenPGP: an Ed25519 key that only signs and does not expire, made in
# a GnuPG home of its own that is removed after, so that the user's own
# keyring is never touched. The home is short-lived and short-named:
# gpg-agent's socket lives in it, and a socket's path has a length limit.
home=$(mktemp -d "${TMPDIR:-/tmp}/vy-gpg-XXXXXX")
trap 'gpgconf --homedir "$home" --kill gpg-agent 2>/dev/null || true; rm -rf "$home"' EXIT
gpg() { command gpg --homedir "$home" --batch --quiet "$@"; }
gpg --pinentry-mode loopback --passphrase '' \
  --quick-generate-key 'vy release signing key' ed25519 sign never 2>/dev/null
fingerprint=$(gpg --with-colons --list-secret-keys | awk -F: '$1 == "fpr" { print $10; exit }')
gpg --armor --export "$fingerprint" >"$keys/vy-release.asc"
gpg --export "$fingerprint" >"$keys/vy-release.gpg"
gpg --pinentry-mode loopback --passphrase '' --armor --export-secret-keys "$fingerprint" \
  >"$keys/vy-release-secret.asc"

# --- minisign: -W, no password (see above).
minisign -G -W -p "$keys/vy-release.minisign.pub" -s "$keys/vy-release.minisign.key" >/dev/null

# --- Authenticode: a self-signed RSA certificate marked for code signing,
# which osslsigncode verifies against itself given as the authority.
openssl req -x509 -newkey rsa:3072 -nodes -sha256 -days 3650 \
  -subj '/CN=vy release code signing' \
  -addext 'keyUsage=critical,digitalSignature' -addext 'extendedKeyUsage=codeSigning' \
  -keyout "$keys/vy-codesign.key" -out "$keys/vy-codesign.pem" 2>/dev/null

chmod 0644 "$keys"/*.asc "$keys"/*.gpg "$keys"/*.pub "$keys"/*.pem
chmod 0600 "$keys/vy-release-secret.asc" "$keys"/*.key
echo "Made the release keys in $keys:"
echo "  OpenPGP fingerprint:              $fingerprint"
echo "  minisign key id:                  $(sed -n 's/^untrusted comment: minisign public key \(.*\)$/\1/p' \
  "$keys/vy-release.minisign.pub")"
echo "  Authenticode SHA-256 fingerprint: $(openssl x509 -in "$keys/vy-codesign.pem" -noout \
  -fingerprint -sha256 | sed 's/^[^=]*=//')"
