#!/usr/bin/env bash
# Makes the Windows Installer package of vy from vy.wxs with wixl, then
# adds with msibuild what wixl cannot write: the row that puts the
# install folder on the system PATH. The same inputs give the same bytes:
# the product code comes from the version, the package code from the
# version and SOURCE_DATE_EPOCH, and every time inside (the package's
# creation and last save, the files' in the cabinet) is SOURCE_DATE_EPOCH.
#
#   SOURCE_DATE_EPOCH=<seconds> make_msi.sh <stripped vy.exe> <source directory> <version> <out.msi>
set -euo pipefail
if (($# != 4)); then
  echo "usage: SOURCE_DATE_EPOCH=<seconds> $0 <stripped vy.exe> <source directory> <version> <out.msi>" >&2
  exit 64
fi
if [[ ! ${SOURCE_DATE_EPOCH:-} =~ ^[0-9]+$ ]]; then
  echo "$0: SOURCE_DATE_EPOCH must be set to the release commit's time in seconds" \
    "(git log -1 --format=%ct)" >&2
  exit 1
fi
here=$(cd "$(dirname "$0")" && pwd)
exe=$1
source=$2
version=$3
out=$(realpath -m "$4")
# Windows Installer compares major.minor.build, each a number.
if [[ ! $version =~ ^[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,5}$ ]]; then
  echo "$0: the version must be major.minor.patch, not '$version'" >&2
  exit 1
fi
for file in "$exe" "$source/README.md" "$source/LICENSE"; do
  [[ -f $file ]] || { echo "$0: no file $file" >&2; exit 1; }
done
for tool in wixl msibuild python3; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is not installed" >&2; exit 1; }
done
# wixl stamps the package with the time it runs, and takes no other: it
# runs with the clock stopped at SOURCE_DATE_EPOCH.
# The library is this machine's own: one for another processor may be
# installed beside it (multiarch), and the loader would pass it over.
faketime_library=""
for candidate in "/usr/lib/$(dpkg-architecture -qDEB_BUILD_MULTIARCH 2>/dev/null)/faketime/libfaketime.so.1" \
  /usr/lib/faketime/libfaketime.so.1; do
  [[ -f $candidate ]] && { faketime_library=$candidate; break; }
done
[[ -n $faketime_library ]] || { echo "$0: libfaketime is not installed" >&2; exit 1; }
at_source_date() {
  LD_PRELOAD=$faketime_library FAKETIME_FMT=%s FAKETIME=$SOURCE_DATE_EPOCH NO_FAKE_STAT=1 "$@"
}

# Name-based codes under the UpgradeCode: a new version is a new product,
# and a new build of it a new package.
upgrade_code=$(sed -n 's/.*UpgradeCode="\([0-9A-F-]*\)".*/\1/p' "$here/vy.wxs")
code() {
  python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' \
    "$upgrade_code" "$1"
}
product_code=$(code "vy $version")
package_code=$(code "vy $version $SOURCE_DATE_EPOCH")

stage=$(mktemp -d "${TMPDIR:-/tmp}/vy-msi-XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp "$exe" "$stage/vy.exe"
# The texts as the zip holds them, with Windows line ends.
sed 's/\r*$/\r/' "$source/README.md" >"$stage/README.txt"
sed 's/\r*$/\r/' "$source/LICENSE" >"$stage/LICENSE.txt"
chmod 0644 "$stage/vy.exe" "$stage/README.txt" "$stage/LICENSE.txt"
export TZ=UTC
touch -d "@$SOURCE_DATE_EPOCH" "$stage/vy.exe" "$stage/README.txt" "$stage/LICENSE.txt"

# The folder goes in front of PATH ("[INSTALLDIR];[~]"): Windows takes an
# entry out again wherever it stands, but Wine's installer, taking out an
# entry added at the end, leaves its ";" behind, and a second install
# then makes ";;". "=-*": set on install, removed on uninstall, system-wide.
printf '%s\t%s\t%s\t%s\r\n' \
  Environment Name Value Component_ \
  s72 l255 L255 s72 >"$stage/Environment.idt"
printf 'Environment\tEnvironment\r\n' >>"$stage/Environment.idt"
printf 'Path\t=-*PATH\t[INSTALLDIR];[~]\tProgram\r\n' >>"$stage/Environment.idt"

# wixl reads the files' Source paths relative to the folder it runs in.
(
  cd "$stage"
  at_source_date wixl --arch x64 -D Version="$version" -D ProductCode="$product_code" \
    -o vy.msi "$here/vy.wxs"
  # The two actions, at their usual places in the sequence.
  at_source_date msibuild vy.msi -i Environment.idt \
    -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('RemoveEnvironmentStrings', 3300)" \
    -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('WriteEnvironmentStrings', 5200)" \
    -s "vy $version" "the vy authors" "x64;1033" "{$package_code}"
)
chmod 0644 "$stage/vy.msi"
mv "$stage/vy.msi" "$out"
