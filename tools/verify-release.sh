#!/usr/bin/env bash
# Checks a release folder, as it was published, against what its own source
# makes: the checksums in SHA256SUMS, its signatures where their public keys
# are given, then every file against a rebuild from its source tarball.
#
#   verify-release.sh [--openpgp CERT] [--minisign KEY.pub] [--authenticode CERT.pem]
#                     [--rebuilt FOLDER | --unsigned] DIST
#
#   --openpgp CERT      check SHA256SUMS.asc, and each apt/dists/*/InRelease and
#                       Release.gpg, against this OpenPGP certificate (armored or not)
#   --minisign KEY.pub  check SHA256SUMS.minisig against this minisign public key
#   --authenticode CERT.pem
#                       check the Authenticode signatures of vy.exe (in the zip) and
#                       of the MSI against this code-signing certificate
#   --rebuilt FOLDER    compare with this dist/ rather than build one
#   --unsigned          rebuild though no signature of SHA256SUMS was checked
#
# The rebuild runs the release's own scripts, as whoever runs this. Only a
# good signature says that they are the maintainers', since the checksums
# came with them: so it rebuilds only after --openpgp or --minisign has
# checked one, or when told --unsigned.
#
# The rebuild unpacks DIST's vy-<version>.tar.gz in a temporary folder
# ($TMPDIR) and runs its own tools/release.sh, which needs no git; it keeps
# the caller's umask, time zone, locale and VY_STATIC_HTTPS_CACHE, which the
# release must not depend on. Without git it cannot make the source tarball
# again: that one is trusted through its line in SHA256SUMS, which the
# signatures cover, and proved by what it builds. Without the secret keys
# it cannot sign: it gives vy.exe and the MSI the Authenticode signatures
# of DIST's (a signature fits only the bytes it was made for), and makes
# the apt repository unsigned (VY_SIGNATURES_FROM, see tools/release.sh).
# So the comparison leaves out the source tarball, that line, the
# signatures of SHA256SUMS and of the repository, and the public keys,
# which are trusted by their fingerprints, not by a rebuild. Every other
# file, in any folder, must be the same, byte for byte; each that
# differs, or is in one folder alone, is named.
#
# Exits 0 when everything matches, 1 when something does not, 2 on misuse.
set -uo pipefail

usage() {
  echo "usage: verify-release.sh [--openpgp CERT] [--minisign KEY.pub] [--authenticode CERT.pem]" \
    "[--rebuilt FOLDER | --unsigned] DIST" >&2
  exit 2
}
openpgp="" minisign="" authenticode="" rebuilt="" unsigned=false
while (($# > 1)); do
  if [[ $1 == --unsigned ]]; then
    unsigned=true
    shift
    continue
  fi
  case $1 in
    --openpgp) openpgp=$(realpath -e -- "$2") || usage ;;
    --minisign) minisign=$(realpath -e -- "$2") || usage ;;
    --authenticode) authenticode=$(realpath -e -- "$2") || usage ;;
    --rebuilt) rebuilt=$(realpath -e -- "$2") || usage ;;
    *) usage ;;
  esac
  shift 2
done
(($# == 1)) || usage
dist=$(realpath -e -- "$1") || usage
if [[ -z $rebuilt && -z $openpgp && -z $minisign ]] && ! $unsigned; then
  echo "verify-release.sh: give --openpgp or --minisign, so that a good signature vouches for" \
    "the scripts the rebuild runs, or --unsigned to run them anyway" >&2
  exit 2
fi
bash "$(dirname "$0")/setup.sh" verify >&2
[[ -f $dist/SHA256SUMS ]] || {
  echo "verify-release.sh: $dist holds no SHA256SUMS" >&2
  exit 2
}

work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# A failure before the rebuild ends the run: a file that its checksum or
# signature disowns is not worth building.
stop_if_failed() {
  if ((failures > 0)); then
    echo "$failures failed"
    exit 1
  fi
}

sources=$(cd "$dist" && ls | grep -xE 'vy-[0-9][0-9.]*\.tar\.gz')
[[ $(wc -w <<<"$sources") == 1 ]] || {
  echo "verify-release.sh: $dist holds no single source tarball vy-<version>.tar.gz: $sources" >&2
  exit 2
}

echo "--- the checksums in SHA256SUMS"
(cd "$dist" && sha256sum -c --strict SHA256SUMS) >"$work/checksums" 2>&1
status=$?
cat "$work/checksums"
((status == 0)) ||
  fail "not what SHA256SUMS lists: $(sed -n 's/: FAILED.*//p' "$work/checksums" | paste -sd ' ')"
awk -v name="$sources" '$2 == name { found = 1 } END { exit !found }' "$dist/SHA256SUMS" ||
  fail "SHA256SUMS does not list $sources"

# gpgv reads only a binary keyring; an armored certificate is unwrapped
# (its header lines, its checksum line and its frame left out).
if [[ -n $openpgp ]]; then
  keyring=$work/keyring.gpg
  if grep -q -- '^-----BEGIN PGP PUBLIC KEY BLOCK-----' "$openpgp"; then
    sed -e '1,/^\s*$/d' -e '/^=/,$d' -e '/^-----/d' "$openpgp" | base64 -d >"$keyring" ||
      fail "$openpgp is not an armored OpenPGP certificate"
  else
    cp "$openpgp" "$keyring"
  fi
  mkdir -m 700 "$work/gnupg"
  gpg_verify() {
    gpgv --homedir "$work/gnupg" --keyring "$keyring" "$@" >"$work/gpgv.log" 2>&1
  }
  echo "--- the OpenPGP signatures"
  if [[ -f $dist/SHA256SUMS.asc ]]; then
    gpg_verify "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS" || fail "SHA256SUMS.asc: $(cat "$work/gpgv.log")"
  else
    fail "no SHA256SUMS.asc beside SHA256SUMS to check against $openpgp"
  fi
  for release in "$dist"/apt/dists/*/InRelease; do
    [[ -f $release ]] || continue
    gpg_verify "$release" || fail "${release#"$dist/"}: $(cat "$work/gpgv.log")"
  done
  for signature in "$dist"/apt/dists/*/Release.gpg; do
    [[ -f $signature ]] || continue
    gpg_verify "$signature" "${signature%.gpg}" ||
      fail "${signature#"$dist/"}: $(cat "$work/gpgv.log")"
  done
  ((failures > 0)) || echo "good signatures by $openpgp"
fi
if [[ -n $minisign ]]; then
  echo "--- the minisign signature"
  if [[ -f $dist/SHA256SUMS.minisig ]]; then
    minisign -V -q -p "$minisign" -m "$dist/SHA256SUMS" -x "$dist/SHA256SUMS.minisig" ||
      fail "SHA256SUMS.minisig is not a good signature by $minisign"
  else
    fail "no SHA256SUMS.minisig beside SHA256SUMS to check against $minisign"
  fi
  ((failures > 0)) || echo "a good signature by $minisign"
fi
if [[ -n $authenticode ]]; then
  echo "--- the Authenticode signatures"
  version=${sources#vy-}
  version=${version%.tar.gz}
  zip=vy-$version-windows-x86_64.zip
  msi=vy-$version-x64.msi
  if unzip -p "$dist/$zip" vy.exe >"$work/vy.exe" 2>/dev/null; then
    osslsigncode verify -CAfile "$authenticode" -in "$work/vy.exe" >"$work/authenticode.log" 2>&1 ||
      fail "vy.exe in $zip: no good Authenticode signature by $authenticode"
  else
    fail "no vy.exe in a Windows zip to check against $authenticode"
  fi
  if [[ -f $dist/$msi ]]; then
    osslsigncode verify -CAfile "$authenticode" -in "$dist/$msi" >"$work/authenticode.log" 2>&1 ||
      fail "$msi: no good Authenticode signature by $authenticode"
  else
    fail "no MSI to check against $authenticode"
  fi
  ((failures > 0)) || echo "good Authenticode signatures by $authenticode"
fi
stop_if_failed

if [[ -z $rebuilt ]]; then
  echo "--- rebuilding from $sources (several minutes)"
  tar -xzf "$dist/$sources" -C "$work" || fail "$sources does not unpack"
  stop_if_failed
  source=$work/${sources%.tar.gz}
  if ! env -u VY_RELEASE_KEYS VY_SIGNATURES_FROM="$dist" bash "$source/tools/release.sh" \
    >"$work/release.log" 2>&1; then
    cat "$work/release.log"
    fail "tools/release.sh of $sources"
    stop_if_failed
  fi
  rebuilt=$source/dist
fi

echo "--- $dist against the rebuild in $rebuilt"
# What the comparison leaves out, by its path in the folder.
left_out() {
  local folder=$1 name=$2
  case $name in
    "$sources" | *.minisig | apt/dists/*/InRelease | apt/dists/*/Release.gpg) return 0 ;;
    vy-release.asc | vy-release.gpg | vy-release.minisign.pub | vy-codesign.pem) return 0 ;;
    *.asc) grep -q -- '^-----BEGIN PGP SIGNATURE-----' "$folder/$name" ;;
    *) return 1 ;;
  esac
}
files_of() {
  local name
  (cd "$1" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) | while read -r name; do
    left_out "$1" "$name" || echo "$name"
  done
}
files_of "$dist" >"$work/published"
files_of "$rebuilt" >"$work/made"
while read -r name; do
  fail "$name is in $dist alone"
done < <(LC_ALL=C comm -23 "$work/published" "$work/made")
while read -r name; do
  fail "$name is in the rebuild alone"
done < <(LC_ALL=C comm -13 "$work/published" "$work/made")

# Lists what an archive holds, for showing how two differ.
listing() {
  case $1 in
    *.deb) dpkg-deb -I "$1" && dpkg-deb -c "$1" ;;
    *.tar.gz) tar -tvzf "$1" ;;
    *.zip) unzip -Zl "$1" ;;
    *.msi) msiinfo suminfo "$1" ;;
  esac
}
# SHA256SUMS lists the source tarball, which the rebuild lacks; it is
# compared last, since any other difference changes it too.
checksums_but_source() {
  awk -v name="$sources" '$2 != name' "$1/SHA256SUMS"
}
# The names come on their own descriptor, as diffoscope may read the input.
while read -r name <&3; do
  [[ $name == SHA256SUMS ]] && continue
  a=$dist/$name
  b=$rebuilt/$name
  cmp -s "$a" "$b" && continue
  fail "$name differs from the rebuild"
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "$a" "$b" | head -n 200
  else
    diff <(listing "$a" 2>&1) <(listing "$b" 2>&1) | head -n 60
    cmp -l "$a" "$b" | head -n 20
  fi
done 3< <(LC_ALL=C comm -12 "$work/published" "$work/made")
if grep -qx SHA256SUMS "$work/made"; then
  diff <(checksums_but_source "$dist") <(checksums_but_source "$rebuilt") ||
    fail "SHA256SUMS differs from the rebuild's (the source tarball's line left out)"
fi

stop_if_failed
echo "every file of $dist is what $sources makes"
