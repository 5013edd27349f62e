#!/usr/bin/env bash
# Sets up and makes every release artifact of vy in dist/, from the
# committed HEAD (uncommitted changes are left out), and prints their paths:
#
#   vy_<version>_amd64.deb             the Debian package, on Debian's libcurl
#   vy-<version>-linux-x86_64.tar.gz   a static vy, its manual page, completions, README and licence
#   vy_<version>_arm64.deb             both again, for 64-bit ARM
#   vy-<version>-linux-aarch64.tar.gz
#   vy-<version>-windows-x86_64.zip    vy.exe, README.txt and LICENSE.txt
#   vy-<version>-x64.msi               the Windows installer
#   vy-<version>.tar.gz                the source
#   <each binary artifact's name without its extension>.spdx.json and .cdx.json
#                                      its SBOMs, SPDX 2.3 and CycloneDX 1.6
#   SHA256SUMS                         the checksums of all of the above
#   apt/                               with VY_RELEASE_KEYS, the signed apt repository
#
# Given a key set (VY_RELEASE_KEYS, see below), vy.exe in the zip and the
# MSI carry an Authenticode signature, and beside SHA256SUMS stand:
#
#   SHA256SUMS.asc                     its OpenPGP signature, detached and armored
#   SHA256SUMS.minisig                 its minisign signature
#   vy-release.asc, vy-release.gpg     the OpenPGP certificate, armored and binary
#   vy-release.minisign.pub            the minisign public key
#   vy-codesign.pem                    the Authenticode certificate
#
# VY_SIGNATURES_FROM=<a signed release's dist/> makes that release again
# without its secret keys, as tools/verify-release.sh does: vy.exe and the
# MSI take the Authenticode signatures of that release's, where their
# bytes are the same, and apt/ is made for the same address with the
# same keyring, but not signed. What it cannot make (the signatures of
# SHA256SUMS and of the repository, the public keys) it leaves out.
#
# The artifacts are the same, byte for byte, whoever makes them, wherever
# and whenever: every time in them is the commit's (SOURCE_DATE_EPOCH), and
# nothing of the machine that makes them (paths, user, umask, time zone)
# goes in. The tarballs' vy carries its own HTTPS stack, which
# packaging/linux/static_https_stack.sh builds once and keeps in
# $VY_STATIC_HTTPS_CACHE (by default the user's cache folder). Run in an
# unpacked source archive, which has no git, it makes the
# same artifacts but the source archive, from the tree as it is and the
# commit time the archive carries.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh" release >&2

# What the build leaves on files and archives, whoever runs it.
umask 022
export TZ=UTC LC_ALL=C.UTF-8

version=$(sed -n 's/^project(vy VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dist=$root/dist

# --- Signing, with VY_RELEASE_KEYS naming a key set of
# tools/release-keys.sh (its head names the files). A checksum fetched
# from the same place as the file proves only that the download is whole;
# a signature proves who made it. Each signature but SHA256SUMS.asc
# (OpenPGP's carries the time it was made) comes out the same at every
# release, since every time in them is SOURCE_DATE_EPOCH's.
release_keys=${VY_RELEASE_KEYS:-}
signatures_from=${VY_SIGNATURES_FROM:-}
if [[ -n $release_keys && -n $signatures_from ]]; then
  echo "release.sh: give VY_RELEASE_KEYS or VY_SIGNATURES_FROM, not both" >&2
  exit 1
elif [[ -n $signatures_from ]]; then
  [[ -d $signatures_from ]] || {
    echo "release.sh: VY_SIGNATURES_FROM=$signatures_from is not a folder" >&2
    exit 1
  }
  signatures_from=$(cd "$signatures_from" && pwd)
  # This release starts by emptying its dist/.
  [[ $signatures_from != "$dist" ]] || {
    echo "release.sh: VY_SIGNATURES_FROM=$signatures_from is the dist/ this release makes:" \
      "copy it elsewhere first" >&2
    exit 1
  }
elif [[ -n $release_keys ]]; then
  [[ -d $release_keys ]] || {
    echo "release.sh: VY_RELEASE_KEYS=$release_keys is not a folder" >&2
    exit 1
  }
  release_keys=$(cd "$release_keys" && pwd)
  # Found missing now, not after the builds.
  for file in vy-release.asc vy-release.gpg vy-release-secret.asc vy-release.minisign.pub \
    vy-release.minisign.key; do
    [[ -f $release_keys/$file ]] || {
      echo "release.sh: VY_RELEASE_KEYS=$release_keys holds no $file" >&2
      exit 1
    }
  done
  if [[ -f $release_keys/vy-codesign.pem && ! -f $release_keys/vy-codesign.key ]]; then
    echo "release.sh: VY_RELEASE_KEYS=$release_keys holds vy-codesign.pem but no vy-codesign.key" >&2
    exit 1
  elif [[ ! -f $release_keys/vy-codesign.pem ]]; then
    echo "release.sh: no vy-codesign.pem in $release_keys: vy.exe and the MSI" \
      "are not Authenticode-signed" >&2
  fi
else
  echo "release.sh: VY_RELEASE_KEYS is not set: this release is unsigned" \
    "(see tools/release-keys.sh)" >&2
fi

rm -rf "$dist"
mkdir -p "$dist"

# Gives a Windows program or installer an Authenticode signature in place,
# where the key set has a code-signing certificate. The signing time is
# the commit's, and no timestamp server is asked: with none, Windows checks
# the certificate as of the day it runs the program.
#   authenticode_sign <vy.exe or .msi> <that file as the signed release holds it>
authenticode_sign() {
  if [[ -n $signatures_from ]]; then
    attach_signature "$@"
    return
  fi
  [[ -n $release_keys && -f $release_keys/vy-codesign.pem ]] || return 0
  local ask=()
  # A key with a passphrase: osslsigncode asks for it on the terminal.
  if grep -q ENCRYPTED "$release_keys/vy-codesign.key"; then ask=(-askpass); fi
  rm -f "$1.signed"
  osslsigncode sign -certs "$release_keys/vy-codesign.pem" -key "$release_keys/vy-codesign.key" \
    "${ask[@]}" -h sha256 -n vy -time "$SOURCE_DATE_EPOCH" -in "$1" -out "$1.signed" >&2
  mv "$1.signed" "$1"
}

# Gives a file the Authenticode signature that the signed release's own
# carries. osslsigncode attaches it whatever the bytes, and then checks it
# against them: a file that differs keeps the signature that does not fit
# it, and so differs from the release's, for the comparison to name.
#   attach_signature <vy.exe or .msi> <the release's>
attach_signature() {
  [[ -f $2 && -f $signatures_from/vy-codesign.pem ]] || return 0
  local signature=$work/authenticode.der
  rm -f "$signature" "$1.signed"
  osslsigncode extract-signature -in "$2" -out "$signature" >/dev/null 2>&1 || return 0
  if ! osslsigncode attach-signature -sigin "$signature" -CAfile "$signatures_from/vy-codesign.pem" \
    -in "$1" -out "$1.signed" >/dev/null 2>&1; then
    echo "release.sh: the signature of $2 does not fit the $(basename "$1") made here" >&2
  fi
  if [[ -f $1.signed ]]; then mv "$1.signed" "$1"; fi
}

# Signs SHA256SUMS with both keys and puts the public parts beside it,
# outside SHA256SUMS: a key is trusted by its fingerprint, found elsewhere.
#   sign_checksums
sign_checksums() {
  [[ -n $release_keys ]] || return 0
  # A GnuPG home of the release's own, so the user's keyring stays as it
  # was; its agent is ended with it.
  local home=$work/gnupg
  mkdir -m 0700 "$home"
  gpg --homedir "$home" --batch --quiet --import "$release_keys/vy-release-secret.asc" 2>/dev/null ||
    {
      echo "release.sh: gpg cannot import $release_keys/vy-release-secret.asc" >&2
      exit 1
    }
  local fingerprint
  fingerprint=$(gpg --homedir "$home" --with-colons --show-keys "$release_keys/vy-release.asc" |
    awk -F: '$1 == "fpr" { print $10; exit }')
  # No --batch: a key with a passphrase has gpg ask for it on the terminal.
  gpg --homedir "$home" --quiet --pinentry-mode loopback --local-user "$fingerprint" \
    --armor --detach-sign --output "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS"
  gpgconf --homedir "$home" --kill gpg-agent
  minisign -S -s "$release_keys/vy-release.minisign.key" -m "$dist/SHA256SUMS" \
    -x "$dist/SHA256SUMS.minisig" -t "vy $version SHA256SUMS" >&2
  cp "$release_keys/vy-release.asc" "$release_keys/vy-release.gpg" \
    "$release_keys/vy-release.minisign.pub" "$dist/"
  if [[ -f $release_keys/vy-codesign.pem ]]; then cp "$release_keys/vy-codesign.pem" "$dist/"; fi
  echo "Signed SHA256SUMS with OpenPGP key $fingerprint and minisign key" \
    "$(sed -n 's/^untrusted comment: minisign public key //p' "$release_keys/vy-release.minisign.pub")" >&2
}

# --- the source, and the time every artifact carries
if [[ -e $root/.git ]]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct HEAD)
  # gzip -n: no name or time in the gzip header.
  git -C "$root" archive --format=tar --prefix="vy-$version/" HEAD |
    gzip -9n >"$dist/vy-$version.tar.gz"
  tar -xzf "$dist/vy-$version.tar.gz" -C "$work"
  source=$work/vy-$version
else
  # git archive wrote the commit's time into this file (.gitattributes).
  SOURCE_DATE_EPOCH=$(cat "$root/packaging/source_date_epoch")
  source=$root
fi
export SOURCE_DATE_EPOCH
echo "Making vy $version as of $(date -d "@$SOURCE_DATE_EPOCH" '+%F %T %Z')" >&2

# --- Linux: for each processor, the Debian package, on Debian's own
# libcurl so that Debian's updates reach it; and a tarball of the same
# files, but with a static vy that runs on any Linux.
#   linux_release <preset> <Debian's name for the processor> <the kernel's>
# Each build goes to a fresh folder here, not to its preset's folder in the
# source: without git the source is the user's own tree, and what an earlier
# build left there must not reach a release.
static_https_cache=${VY_STATIC_HTTPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vy/static-https-stack}
linux_release() {
  local preset=$1 architecture=$2 machine=$3
  local linux=$work/$preset
  cmake -S "$source" --preset "$preset" -B "$linux" >/dev/null
  cmake --build "$linux" -j2 >&2
  (cd "$linux" && cpack -G DEB -B "$work/deb-$architecture") >&2
  cp "$work/deb-$architecture/vy_${version}_$architecture.deb" "$dist/"

  local stack
  stack=$(bash "$source/packaging/linux/static_https_stack.sh" "$architecture" "$static_https_cache")
  local static=$work/$preset-static
  cmake -S "$source" --preset "$preset-static" -B "$static" -DVY_STATIC_HTTPS_STACK="$stack" \
    >/dev/null
  cmake --build "$static" -j2 >&2
  # The tarball's manual page names the README where its README says to
  # put it, below /usr/local.
  local stage=$work/stage-$architecture
  DESTDIR=$stage cmake --install "$static" --prefix /usr/local --strip >/dev/null
  local installed=$stage/usr/local
  local tarball=$work/tarball-$architecture/vy-$version
  mkdir -p "$tarball"
  cp "$installed/bin/vy" "$installed/share/man/man1/vy.1" "$tarball/"
  cp "$installed/share/bash-completion/completions/vy" "$tarball/vy.bash"
  cp "$installed/share/zsh/site-functions/_vy" "$installed/share/fish/vendor_completions.d/vy.fish" \
    "$installed/share/doc/vy/README.md" "$installed/share/doc/vy/LICENSE" "$tarball/"
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
    --format=gnu -C "$work/tarball-$architecture" -cf - "vy-$version" |
    gzip -9n >"$dist/vy-$version-linux-$machine.tar.gz"
}
linux_release release-linux amd64 x86_64
linux_release release-linux-arm64 arm64 aarch64

# --- Windows: vy.exe, in a zip and in an installer
windows=$work/windows
cmake -S "$source" --preset release-windows -B "$windows" >/dev/null
cmake --build "$windows" --target vy -j2 >&2
DESTDIR=$work/stage-windows cmake --install "$windows" --prefix / --strip >/dev/null
exe=$work/stage-windows/bin/vy.exe
# Signed before the zip and the MSI take it in.
if [[ -n $signatures_from ]]; then
  unzip -p "$signatures_from/vy-$version-windows-x86_64.zip" vy.exe >"$work/released-vy.exe" 2>/dev/null ||
    rm -f "$work/released-vy.exe"
fi
authenticode_sign "$exe" "$work/released-vy.exe"
bash "$source/packaging/windows/make_zip.sh" "$exe" "$source" \
  "$dist/vy-$version-windows-x86_64.zip" >&2
bash "$source/packaging/windows/make_msi.sh" "$exe" "$source" "$version" \
  "$dist/vy-$version-x64.msi" >&2
authenticode_sign "$dist/vy-$version-x64.msi" "$signatures_from/vy-$version-x64.msi"

# --- SBOMs: for each binary artifact, an SPDX and a CycloneDX document
# of what its vy holds or needs, which a scanner cannot see in a static
# binary (packaging/sbom.py). Each is told the compiler its build used, whose
# libraries went in.
compiler_of() { sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$1"/CMakeFiles/*/CMakeCXXCompiler.cmake; }
sbom() { VY_VERSION=$version python3 "$source/packaging/sbom.py" "$@" >&2; }
for architecture in amd64 arm64; do
  sbom deb "$dist/vy_${version}_$architecture.deb"
done
sbom linux-static "$dist/vy-$version-linux-x86_64.tar.gz" amd64 \
  "$(compiler_of "$work/release-linux-static")"
sbom linux-static "$dist/vy-$version-linux-aarch64.tar.gz" arm64 \
  "$(compiler_of "$work/release-linux-arm64-static")"
for artifact in "vy-$version-windows-x86_64.zip" "vy-$version-x64.msi"; do
  sbom windows "$dist/$artifact" "$(compiler_of "$windows")"
done

(cd "$dist" && sha256sum -- *) >"$work/SHA256SUMS"
mv "$work/SHA256SUMS" "$dist/"
sign_checksums

# --- With the release keys (VY_RELEASE_KEYS=<folder>): the apt repository
# that brings each new Debian package to apt upgrade, in dist/apt, made
# from the packages above and signed with the release key
# (packaging/debian/apt_repository.sh). VY_APT_URL is the address where
# the maintainers publish dist/apt, which its vy.sources names; the
# default is a placeholder, for this is the one place that knows it.
if [[ -n $release_keys ]]; then
  apt_url=${VY_APT_URL:-https://example.org/vy/apt}
  bash "$source/packaging/debian/apt_repository.sh" "$dist" "$release_keys" "$apt_url" >&2
elif [[ -n $signatures_from && -f $signatures_from/apt/vy.sources ]]; then
  # The same address and keyring, and no secret key: an unsigned repository.
  apt_url=$(sed -n 's/^URIs: //p' "$signatures_from/apt/vy.sources")
  mkdir "$work/apt-keys"
  cp "$signatures_from/apt/vy-release.gpg" "$work/apt-keys/"
  bash "$source/packaging/debian/apt_repository.sh" "$dist" "$work/apt-keys" "$apt_url" >&2
fi
ls -d "$dist"/*
