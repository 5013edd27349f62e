#!/usr/bin/env bash
# Makes the release of a repository's HEAD, makes it again from its own
# source tarball and checks that it is reproducible, then tries each
# artifact as its user would.
#
# The first run of tools/release.sh is in a clone, signed with a
# throwaway key set (tools/release-keys.sh), so that it makes the apt
# repository too. The second is tools/verify-release.sh on the first's
# dist/: it checks the signatures, rebuilds the release from its source
# tarball at another path, minutes later, under another umask, time zone
# and locale, with a libcurl of its own for the static vy, taking the
# Authenticode signatures from the first, and compares every file byte
# for byte but the signatures that carry the time they were made and the
# public keys. A second clone makes the source tarball again. On a
# mismatch the test shows what differs: with diffoscope where it is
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

# The release is signed with a throwaway key set; a second set is only
# there to be refused.
keys=$work/keys
for set in keys other-keys; do
  if ! timeout 1m bash "$first/tools/release-keys.sh" "$work/$set" >"$work/$set.log" 2>&1; then
    cat "$work/$set.log"
    echo "FAILED: tools/release-keys.sh $work/$set"
    exit 1
  fi
done
cat "$work/keys.log"

if ! (cd "$first" && umask 022 && TZ=UTC LC_ALL=C.UTF-8 VY_RELEASE_KEYS="$keys" \
  timeout 30m bash tools/release.sh) >"$work/first.log" 2>&1; then
  cat "$work/first.log"
  echo "FAILED: tools/release.sh in $first"
  exit 1
fi
echo "--- dist/ of the first release"
(cd "$first/dist" && ls -l && cat SHA256SUMS)
version=$(sed -n 's/^project(vy VERSION \([0-9.]*\) .*/\1/p' "$first/CMakeLists.txt")

# A time zone without tzdata: fourteen hours ahead of UTC. The static
# HTTPS stack built afresh, in another folder, so that it too is shown to
# make the same bytes wherever it is built.
echo "--- the release made again from its source tarball, and compared"
mkdir -p "$second-build"
(umask 077 && TZ=XYZ-14 LC_ALL=de_DE.UTF-8 VY_STATIC_HTTPS_CACHE="$work/second-cache" \
  TMPDIR="$second-build" timeout 30m bash "$first/tools/verify-release.sh" \
  --openpgp "$keys/vy-release.asc" --minisign "$keys/vy-release.minisign.pub" "$first/dist") \
  >"$work/second.log" 2>&1 ||
  fail "the release made again from its source tarball is not the same"
cat "$work/second.log"
# The source tarball is the one file the rebuild cannot make: the second
# clone makes it as tools/release.sh does.
(cd "$second" && umask 077 && timeout 1m git archive --format=tar --prefix="vy-$version/" HEAD |
  gzip -9n) | cmp - "$first/dist/vy-$version.tar.gz" ||
  fail "vy-$version.tar.gz differs between the two clones"

# Each binary artifact's two SBOMs: listed in SHA256SUMS, valid, and
# naming vy and the libraries it holds or needs at the versions dpkg-query
# gives (tests/sbom/check_sbom.py, on Debian's Python and its packages that
# set-up installs).
check_sboms() {
  echo "--- the SBOMs"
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
        # The package names libcurl4; on Debian 13 libcurl4t64 provides it.
        curl=$(dpkg-deb -f "$dist/$artifact" Depends | grep -o 'libcurl[a-z0-9]*' | head -n 1)
        if [[ $(dpkg-query -W -f '${db:Status-Status}' "$curl:$architecture" 2>/dev/null) != installed ]]; then
          curl=$(dpkg-query -W -f '${db:Status-Status} ${Package} ${Architecture} ${Provides}\n' |
            awk -v name="$curl" -v processor="$architecture" '$1 == "installed" && $3 == processor {
              for (i = 4; i <= NF; i++) if ($i == name || $i == name ",") { print $2; exit } }')
        fi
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
      (cd "$dist" && timeout 1m /usr/bin/python3 "$first/tests/sbom/check_sbom.py" \
        "$sbom" "${expected[@]}") || fail "the SBOM $sbom"
    done
  done
}

# The checker passes only what it checks: copies of the x86_64 tarball's
# SBOMs, each with a fault of every kind it looks for, must be refused,
# every fault named.
check_sbom_checker() {
  echo "--- the SBOM checker on broken SBOMs"
  local stem=vy-$version-linux-x86_64 broken=$work/broken-sboms output status
  mkdir -p "$broken"
  if ! /usr/bin/python3 - "$dist/$stem" "$broken/$stem" <<'PYTHON'; then
import json
import sys

source, target = sys.argv[1:]
with open(source + ".cdx.json") as file:
    bom = json.load(file)
bom["components"][0]["colour"] = "blue"
bom["components"][1]["type"] = "gadget"
bom["components"][2]["purl"] = "pkg:deb/debian/broken@1%2"
with open(target + ".cdx.json", "w") as file:
    json.dump(bom, file)
with open(source + ".spdx.json") as file:
    document = json.load(file)
document["relationships"][-1]["relatedSpdxElement"] = "SPDXRef-Package-missing"
document["packages"][1]["licenseDeclared"] = "MIT AND"
with open(target + ".spdx.json", "w") as file:
    json.dump(document, file)
PYTHON
    fail "broken copies of $stem's SBOMs could not be made"
    return
  fi
  local sbom faults fault
  for sbom in "$stem.cdx.json" "$stem.spdx.json"; do
    output=$(cd "$broken" && timeout 1m /usr/bin/python3 "$first/tests/sbom/check_sbom.py" \
      "$sbom" "vy=$version.1")
    status=$?
    [[ $status == 1 ]] || fail "the SBOM checker exited with $status on the broken $sbom"
    case $sbom in
      *.cdx.json) faults=("'colour' was unexpected" "'gadget' is not one of" "broken@1%2: a %") ;;
      *.spdx.json)
        faults=("SPDXRef-Package-missing, which is not there" "licenseDeclared MIT AND:")
        ;;
    esac
    for fault in "${faults[@]}" "names vy as pkg:generic/vy@$version, not at $version.1"; do
      grep -F -- "$fault" <<<"$output" | grep -q "^$sbom: " ||
        fail "the SBOM checker on the broken $sbom did not say: $fault; it said: $output"
    done
  done
}

# The artifacts are tried by the tests of the commit they were made from.
dist=$first/dist
here=$first/tests/packages
echo "--- tools/verify-release.sh on changed copies of the release"
timeout 5m bash "$here/verify_release_test.sh" "$first" "$dist" "$keys" "$work/other-keys" ||
  fail "tools/verify-release.sh on changed copies of the release"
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
check_sbom_checker
echo "--- the source tarball"
timeout 5m bash "$here/source_test.sh" "$dist/vy-$version.tar.gz" "$version" ||
  fail "the source tarball"

finish "the release is reproducible and every artifact passed"
