#!/usr/bin/env bash
# Makes the release of a repository's HEAD twice and checks that it is
# reproducible, then tries each artifact as its user would.
#
# The two runs of tools/release.sh start from two clones at different
# paths, minutes apart, under different umasks, time zones and locales,
# the second with a libcurl of its own for the static vy;
# both signed with one throwaway key set (tools/release-keys.sh), so that
# they make the apt repository too;
# their dist/ folders must be identical, file for file and byte for byte,
# but for the signatures that carry the time they were made:
# SHA256SUMS.asc and the repository's InRelease and Release.gpg.
# On a mismatch the test shows what differs: with diffoscope where it is
# installed, else with the archives' listings and the first differing
# bytes.
#
#   release_test.sh <repository>
set -uo pipefail
repository=$1
source "$(dirname "$0")/../checks.sh"

first=$work/first/vy
second=$work/second/a/longer/path/vy-elsewhere
git clone -q "$repository" "$first"
git clone -q "$repository" "$second"

# Both releases are signed with one throwaway key set, so that signing is
# shown to keep them the same; a second set is only there to be refused.
keys=$work/keys
for set in keys other-keys; do
  if ! timeout 1m bash "$first/tools/release-keys.sh" "$work/$set" >"$work/$set.log" 2>&1; then
    cat "$work/$set.log"
    echo "FAILED: tools/release-keys.sh $work/$set"
    exit 1
  fi
done
cat "$work/keys.log"

# Runs tools/release.sh in a clone under a umask and a few variables.
release() {
  local clone=$1 log=$2 mask=$3
  shift 3
  if ! (cd "$clone" && umask "$mask" && env VY_RELEASE_KEYS="$keys" "$@" timeout 30m \
    bash tools/release.sh) >"$log" 2>&1; then
    cat "$log"
    echo "FAILED: tools/release.sh in $clone (umask $mask, $*)"
    exit 1
  fi
}
release "$first" "$work/first.log" 022 TZ=UTC LC_ALL=C.UTF-8 VY_RELEASE_KEYS="$keys"
# A time zone without tzdata: fourteen hours ahead of UTC. The static
# HTTPS stack built afresh, in another folder, so that it too is shown to
# make the same bytes wherever it is built.
release "$second" "$work/second.log" 077 TZ=XYZ-14 LC_ALL=de_DE.UTF-8 \
  VY_STATIC_HTTPS_CACHE="$work/second-cache" VY_RELEASE_KEYS="$keys"
echo "--- dist/ of the first release"
(cd "$first/dist" && ls -l && cat SHA256SUMS)

# Lists what an archive holds, for showing how two differ.
listing() {
  case $1 in
    *.deb) dpkg-deb -I "$1" && dpkg-deb -c "$1" ;;
    *.tar.gz) tar -tvzf "$1" ;;
    *.zip) unzip -Zl "$1" ;;
    *.msi) msiinfo suminfo "$1" ;;
  esac
}
# Every file, those of the apt repository too, but its signatures.
files() {
  (cd "$1" && find . -type f ! -path ./apt/dists/stable/InRelease \
    ! -path ./apt/dists/stable/Release.gpg | LC_ALL=C sort)
}
names=$(files "$first/dist")
[[ $names == "$(files "$second/dist")" ]] ||
  fail "the two releases hold different files: $names / $(files "$second/dist")"
for name in $names; do
  a=$first/dist/$name
  b=$second/dist/$name
  [[ -f $b ]] || continue
  # An OpenPGP signature carries the time it was made; every other
  # signature is made at the commit's time.
  [[ $name == ./SHA256SUMS.asc ]] && continue
  cmp -s "$a" "$b" && continue
  fail "$name differs between the two releases"
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "$a" "$b" | head -n 200
  else
    diff <(listing "$a" 2>&1) <(listing "$b" 2>&1) | head -n 60
    cmp -l "$a" "$b" | head -n 20
  fi
done

# Each binary artifact's two SBOMs: listed in SHA256SUMS, valid, and
# naming vy and the libraries it holds or needs at the versions dpkg-query
# gives (tests/sbom/check_sbom.js, with the validators that set-up installs
# beside this script).
check_sboms() {
  echo "--- the SBOMs"
  local validators
  validators=$(cd "$(dirname "$0")/../sbom" && pwd)/node_modules
  if [[ ! -d $validators/@cyclonedx ]]; then
    fail "no SBOM validators in $validators: tools/setup.sh tests installs them"
    return
  fi
  local of_this_machine
  of_this_machine=$(dpkg --print-architecture)
  installed() { echo "$1=$(dpkg-query -W -f '${Version}' "$1:$2")"; }
  local artifact stem architecture expected curl
  for artifact in "vy_${version}_amd64.deb" "vy_${version}_arm64.deb" \
    "vy-$version-linux-x86_64.tar.gz" "vy-$version-linux-aarch64.tar.gz" \
    "vy-$version-windows-x86_64.zip" "vy-$version-x64.msi"; do
    stem=${artifact%.deb}
    stem=${stem%.tar.gz}
    stem=${stem%.zip}
    stem=${stem%.msi}
    case $artifact in
      *_amd64.deb | *-x86_64.tar.gz) architecture=amd64 ;;
      *_arm64.deb | *-aarch64.tar.gz) architecture=arm64 ;;
    esac
    expected=("vy=$version")
    case $artifact in
      *.deb)
        curl=$(dpkg-deb -f "$dist/$artifact" Depends | grep -o 'libcurl[a-z0-9]*' | head -n 1)
        for package in "$curl" libc6 libstdc++6 libgcc-s1; do
          expected+=("$(installed "$package" "$architecture")")
        done
        ;;
      *.tar.gz)
        expected+=("curl=$(dpkg-query -W -f '${Version}' "libcurl4-openssl-dev:$of_this_machine")")
        for package in libssl-dev libnghttp2-dev zlib1g-dev libc-ares-dev libc6-dev; do
          expected+=("$(installed "$package" "$architecture")")
        done
        ;;
      *)
        for package in mingw-w64-x86-64-dev g++-mingw-w64-x86-64-posix; do
          expected+=("$package=$(dpkg-query -W -f '${Version}' "$package")")
        done
        ;;
    esac
    for sbom in "$stem.spdx.json" "$stem.cdx.json"; do
      grep -q "  $sbom\$" "$dist/SHA256SUMS" || fail "SHA256SUMS does not list $sbom"
      (cd "$dist" && NODE_PATH=$validators timeout 1m node "$first/tests/sbom/check_sbom.js" \
        "$sbom" "${expected[@]}") || fail "the SBOM $sbom"
    done
  done
}

# The artifacts are tried by the tests of the commit they were made from.
dist=$first/dist
here=$first/tests/packages
version=$(sed -n 's/^project(vy VERSION \([0-9.]*\) .*/\1/p' "$first/CMakeLists.txt")
for processor in amd64:x86_64 arm64:aarch64; do
  echo "--- the Debian package for ${processor%:*}"
  timeout 5m bash "$here/deb_test.sh" "$dist/vy_${version}_${processor%:*}.deb" "$version" /usr \
    --lintian || fail "the Debian package for ${processor%:*}"
  echo "--- the Linux tarball for ${processor#*:}"
  timeout 10m bash "$here/tarball_test.sh" "$dist/vy-$version-linux-${processor#*:}.tar.gz" \
    "$version" || fail "the Linux tarball for ${processor#*:}"
done
echo "--- the apt repository"
timeout 10m bash "$here/apt_repository_test.sh" "$dist" "$keys" "$work/other-keys" "$version" ||
  fail "the apt repository"
echo "--- the Windows zip and installer"
timeout 10m bash "$here/windows_test.sh" "$dist/vy-$version-windows-x86_64.zip" \
  "$dist/vy-$version-x64.msi" || fail "the Windows zip and installer"
echo "--- the signatures"
timeout 2m bash "$here/signatures_test.sh" "$dist" "$keys" "$work/other-keys" "$version" ||
  fail "the signatures"
check_sboms
echo "--- the source tarball"
timeout 5m bash "$here/source_test.sh" "$dist/vy-$version.tar.gz" "$version" ||
  fail "the source tarball"

finish "the release is reproducible and every artifact passed"
