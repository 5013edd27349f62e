#!/usr/bin/env bash
# Tries the Windows packages as their users would, under Wine, each check
# in a Wine prefix of its own: the zip's members and line ends, its vy.exe
# run with its version block and manifest read from the file, and the
# MSI installed over an older one, run through the PATH it set, and
# uninstalled, leaving PATH byte for byte as it was and the user's files
# where they were. Run as root, like the other Windows tests.
#
#   windows_test.sh <vy-VERSION-windows-x86_64.zip> <vy-VERSION-x64.msi>
set -uo pipefail
if [[ -z ${VY_PACKAGES_TEST_BOUNDED:-} ]]; then
  VY_PACKAGES_TEST_BOUNDED=1 exec timeout -k 10 300 bash "$0" "$@"
fi
if (($# != 2)); then
  echo "usage: $0 <zip> <msi>" >&2
  exit 64
fi
zip=$(realpath "$1")
msi=$(realpath "$2")
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vy-packages-XXXXXX")
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine 10 tries its Wayland driver whenever a prefix's server starts, and
# without a runtime folder, as a desktop session has, the library it uses
# says so on the standard error of the program being started.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
prefixes=()
end_server() { WINEPREFIX=$1 "$wineserver" -k 2>/dev/null; WINEPREFIX=$1 "$wineserver" -w 2>/dev/null; }
cleanup() {
  for prefix in "${prefixes[@]}"; do end_server "$prefix"; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT  # so that the time limit still cleans up
passed=0
failed=0
# A check passes when its command succeeds and says of no problem.
check() {  # name, then the command
  local name=$1
  shift
  problems=0
  if "$@" && ((problems == 0)); then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name"
  fi
}
fail() {  # a step outside any check that went wrong
  echo "FAILED: $*"
  failed=$((failed + 1))
}
say() {  # a problem the check found
  echo "  $*"
  problems=$((problems + 1))
  return 1
}
same_text() {  # what was found, what was expected, and what it is
  [[ "$1" == "$2" ]] || say "${3:-the text}: got
$1
  expected
$2"
}

# Wine shows the machine's root as drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Makes a fresh Wine prefix, a copy of one made once for this run, and
# sets WINEPREFIX to it.
template=$work/template
new_prefix() {
  if [[ ! -d $template ]]; then
    WINEPREFIX=$template timeout 120 "$wine" cmd /c exit >/dev/null 2>&1
    end_server "$template"
  fi
  export WINEPREFIX=$work/prefix-$1
  cp -a "$template" "$WINEPREFIX"
  prefixes+=("$WINEPREFIX")
  profile=$WINEPREFIX/drive_c/users/$(id -un)
}

# Runs a Windows program with a minute's limit; its output lands in
# $work/out and $work/err and its status in $status. It runs from a
# folder with no program in it, so that cmd finds vy only through PATH.
mkdir "$work/elsewhere"
run() {
  (cd "$work/elsewhere" && timeout 60 "$wine" "$@" >"$work/out" 2>"$work/err")
  status=$?
}
ran() {  # the run's name, its expected status, standard output and standard error
  [[ $status == "$2" ]] || say "$1: status $status, expected $2"$'\n'"$(cat "$work/err")"
  same_text "$(cat "$work/out"; echo x)" "$3x" "$1: standard output"
  same_text "$(cat "$work/err"; echo x)" "$4x" "$1: standard error"
}

help_screen=$(cat "$source/tests/golden/help_screen.txt"; echo x)
help_screen=${help_screen%x}

msi_property() { msiinfo export "$msi" Property | sed -n "s/^$1\t//p" | tr -d '\r'; }
version=$(msi_property ProductVersion)
product_code=$(msi_property ProductCode)
if [[ ! $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ || -z $product_code ]]; then
  echo "FAILED: the MSI names no version or product code: '$version' '$product_code'"
  exit 1
fi

# --- the zip
unzipped=$work/zip
unzip -q "$zip" -d "$unzipped" || fail "unzip could not open $zip"
members() {
  same_text "$(unzip -Z1 "$zip")" $'vy.exe\nREADME.txt\nLICENSE.txt' "the members" &&
    same_text "$(zipinfo -v "$zip" | grep -c 'length of extra field: *0 bytes')" 3 "members with no extra field"
}
check "the zip holds vy.exe, README.txt and LICENSE.txt, in that order, with no extra fields" members
# Every line ends in CR LF, and without the CRs the text is the source's.
windows_text() {  # the file in the zip, the source's file
  [[ -s $1 ]] || say "$1 is missing or empty"
  local lines windows_lines
  lines=$(wc -l <"$1")
  windows_lines=$(grep -c $'\r$' "$1")
  ((lines == windows_lines)) || say "$1: $((lines - windows_lines)) of $lines lines end in LF alone"
  [[ $(tail -c 2 "$1" | od -An -c | tr -d ' ') == '\r\n' ]] || say "$1 does not end in CR LF"
  cmp -s <(tr -d '\r' <"$1") "$2" || say "$1 is not $2 with Windows line ends"
}
check "README.txt is README.md with Windows line ends" windows_text "$unzipped/README.txt" "$source/README.md"
check "LICENSE.txt is LICENSE with Windows line ends" windows_text "$unzipped/LICENSE.txt" "$source/LICENSE"

# --- the MSI's files, as its File table lists them: the zip's
msi_files() {
  same_text "$(msiinfo export "$msi" File | tr -d '\r' | tail -n +4 | cut -f3 | LC_ALL=C sort)" \
    $'LICENSE.txt\nREADME.txt\nvy.exe' "the MSI's files"
}
check "the MSI holds vy.exe, README.txt and LICENSE.txt" msi_files

# --- the version block and the manifest inside vy.exe, read from its
# resource section as Windows reads them.
if ! python3 - "$unzipped/vy.exe" >"$work/resources" 2>&1 <<'PYTHON'
import struct
import sys

data = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
assert data[pe:pe + 4] == b"PE\0\0", "not a PE file"
section_count = struct.unpack_from("<H", data, pe + 6)[0]
optional_size = struct.unpack_from("<H", data, pe + 20)[0]
optional = pe + 24
assert struct.unpack_from("<H", data, optional)[0] == 0x20B, "not a 64-bit PE file"
resource_rva = struct.unpack_from("<I", data, optional + 112 + 2 * 8)[0]
assert resource_rva, "no resource section"

def file_offset(rva):
    for index in range(section_count):
        header = optional + optional_size + 40 * index
        virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from("<IIII", data, header + 8)
        if virtual_address <= rva < virtual_address + max(virtual_size, raw_size):
            return rva - virtual_address + raw_pointer
    raise ValueError("address outside every section")

base = file_offset(resource_rva)

def entries(directory):
    named, numbered = struct.unpack_from("<HH", data, base + directory + 12)
    for index in range(named + numbered):
        yield struct.unpack_from("<II", data, base + directory + 16 + 8 * index)

def resource(type_id):  # the first resource of the type: id 1, any language
    for type_name, names in entries(0):
        if type_name == type_id:
            for name, languages in entries(names & 0x7FFFFFFF):
                for language, leaf in entries(languages & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", data, base + leaf)
                    return name, data[file_offset(rva):file_offset(rva) + size]
    return None, b""

def block(data, offset):  # one node of the version tree: key, value, children
    length, value_length, is_text = struct.unpack_from("<HHH", data, offset)
    end, cursor = offset + length, offset + 6
    key_end = cursor
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key, cursor = data[cursor:key_end].decode("utf-16-le"), (key_end + 2 + 3) & ~3
    size = value_length * 2 if is_text else value_length
    value = data[cursor:cursor + size]
    value = value.decode("utf-16-le").rstrip("\0") if is_text else value
    cursor, children = (cursor + size + 3) & ~3, []
    while cursor < end:
        child, cursor = block(data, cursor)
        children.append(child)
        cursor = (cursor + 3) & ~3
    return (key, value, children), end

name, version = resource(16)
if version:
    (key, fixed, children), _ = block(version, 0)
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIIIII", fixed)
    print(f"{key} {name}: signature {signature:08X}, file {file_ms >> 16}.{file_ms & 0xFFFF}."
          f"{file_ls >> 16}.{file_ls & 0xFFFF}, product {product_ms >> 16}.{product_ms & 0xFFFF}."
          f"{product_ls >> 16}.{product_ls & 0xFFFF}")
    for table_group, _, tables in children:
        for table, _, strings in tables if table_group == "StringFileInfo" else []:
            for string_key, string_value, _ in strings:
                print(f"{table} {string_key}: {string_value}")
name, manifest = resource(24)
if manifest:
    print(f"manifest {name}:")
    print(manifest.decode("utf-8"))
PYTHON
then
  fail "reading the resources of vy.exe: $(cat "$work/resources")"
fi
version_block() {
  same_text "$(sed '/^manifest/,$d' "$work/resources")" "VS_VERSION_INFO 1: signature FEEF04BD, file $version.0, product $version.0
040904B0 FileDescription: vy - are you rich or broke today?
040904B0 FileVersion: $version
040904B0 InternalName: vy
040904B0 LegalCopyright: Copyright (c) 2026 the vy authors
040904B0 OriginalFilename: vy.exe
040904B0 ProductName: vy
040904B0 ProductVersion: $version"
}
check "vy.exe carries the version block of $version" version_block
manifest() {
  local text
  text=$(sed -n '/^manifest 1:$/,$p' "$work/resources")
  [[ -n $text ]] || say "no manifest with id 1"
  grep -q '<requestedExecutionLevel level="asInvoker"' <<<"$text" || say "not asInvoker"
  grep -q '<longPathAware [^>]*>true</longPathAware>' <<<"$text" || say "not longPathAware"
  # Windows 10 and 11 share one identifier.
  grep -q '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' <<<"$text" ||
    say "Windows 10 and 11 not among the supported systems"
  # A code page in the manifest would change what vy prints.
  ! grep -q activeCodePage <<<"$text" || say "the manifest sets a code page"
}
check "vy.exe embeds its manifest" manifest

# --- the zip's vy.exe, run as a user runs it.
new_prefix zip
zip_runs() {
  run "$unzipped/vy.exe" --help
  ran "vy.exe --help" 0 "$help_screen" ""
  run "$unzipped/vy.exe" buy 1 btc
  ran "vy.exe buy 1 btc" 0 $'Previous holdings of BTC : 0\nNew holdings of BTC : 1\n' ""
  run "$unzipped/vy.exe" get wallet
  ran "vy.exe get wallet" 0 $'BTC: 1.00\n' ""
}
check "the zip's vy.exe shows help, buys and shows the wallet" zip_runs
end_server "$WINEPREFIX"

# --- the MSI, installed over an older one, used and uninstalled.
new_prefix msi
environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
# The PATH line of the registry as reg prints it: its name, type and value.
system_path() {
  timeout 60 "$wine" reg query "$environment" /v PATH 2>/dev/null | tr -d '\r' | grep -a 'REG_'
}
installed=$WINEPREFIX/drive_c/Program\ Files/vy
entry="C:\\Program Files\\vy\\"
path_before=$(system_path)
[[ -n $path_before ]] || fail "no system PATH in the registry of a new prefix"

# How often the system PATH names the install folder.
path_entries() { tr ';' '\n' <<<"${1#*REG_EXPAND_SZ    }" | grep -cixF -e "$entry" -e "${entry%\\}"; }
uninstall_key() {
  timeout 60 "$wine" reg query "HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\\$1" \
    /v DisplayVersion 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p'
}
products() {  # the installed products named vy
  timeout 60 "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s \
    2>/dev/null | tr -d '\r' | grep -cE 'DisplayName +REG_SZ +vy$'
}

not_found_before() {
  run cmd /c vy --help
  ! grep -q 'are you rich or broke' "$work/out" || say "vy ran before any install"
}
check "before the install, cmd finds no vy" not_found_before

older=$work/vy-0.0.1-x64.msi
if [[ $version == 0.0.[01] ]]; then
  fail "$version is not newer than the older package this test makes, 0.0.1"
elif ! SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1} bash "$source/packaging/windows/make_msi.sh" \
  "$unzipped/vy.exe" "$source" 0.0.1 "$older" >"$work/older.log" 2>&1; then
  fail "making an older MSI: $(cat "$work/older.log")"
fi
older_code=$(msiinfo export "$older" Property 2>/dev/null | sed -n 's/^ProductCode\t//p' | tr -d '\r')
older_install() {
  run msiexec /i "$(windows_path "$older")" /qn
  ran "msiexec /i vy-0.0.1-x64.msi /qn" 0 "" ""
  same_text "$(uninstall_key "$older_code")" 0.0.1 "the registered version of 0.0.1"
}
check "an older vy installs" older_install

install() {
  run msiexec /i "$(windows_path "$msi")" /qn
  ran "msiexec /i $(basename "$msi") /qn" 0 "" ""
}
installed_once() {
  cmp -s "$installed/vy.exe" "$unzipped/vy.exe" || say "Program Files\\vy\\vy.exe is not the zip's vy.exe"
  same_text "$(cd "$installed" && LC_ALL=C ls)" $'LICENSE.txt\nREADME.txt\nvy.exe' \
    "the files in Program Files\\vy"
  cmp -s "$installed/README.txt" "$unzipped/README.txt" || say "Program Files\\vy\\README.txt is not the zip's"
  cmp -s "$installed/LICENSE.txt" "$unzipped/LICENSE.txt" || say "Program Files\\vy\\LICENSE.txt is not the zip's"
  same_text "$(uninstall_key "$product_code")" "$version" "the registered version of $version"
  same_text "$(products)" 1 "the installed products named vy"
  [[ -z $(uninstall_key "$older_code") ]] || say "0.0.1 is still registered"
  local path
  path=$(system_path)
  same_text "$(path_entries "$path")" 1 "how often the system PATH names $entry, in $path"
  # Apart from the folder, PATH is as it was.
  local rest=${path//"$entry;"/}
  rest=${rest//";$entry"/}
  same_text "$rest" "$path_before" "the system PATH without it"
}
check "the MSI installs over the older vy" install
check "one vy, $version, is installed, in Program Files\\vy and once on the system PATH" installed_once

# A cmd started afresh, as after a new login, reads PATH from the registry.
found_through_path() {
  end_server "$WINEPREFIX"
  run cmd /c vy --help
  ran "cmd /c vy --help" 0 "$help_screen" ""
}
check "cmd started afresh finds vy through PATH" found_through_path
run cmd /c vy buy 2 eth  # makes %USERPROFILE%\vy
wallet_before=$(cat "$profile/vy/wallet.json" 2>/dev/null)
check "vy run through PATH keeps its files in %USERPROFILE%\\vy" same_text "$wallet_before" '{"ETH":2}'

uninstall() {
  run msiexec /x "$(windows_path "$msi")" /qn
  ran "msiexec /x $(basename "$msi") /qn" 0 "" ""
}
uninstalled() {
  [[ ! -e $installed ]] || say "Program Files\\vy is still there, with: $(ls "$installed")"
  [[ -z $(uninstall_key "$product_code") ]] || say "$version is still registered"
  same_text "$(products)" 0 "the installed products named vy"
  same_text "$(system_path)" "$path_before" "the system PATH, against the one before the install"
  end_server "$WINEPREFIX"
  run cmd /c vy --help
  ! grep -q 'are you rich or broke' "$work/out" || say "cmd still finds vy"
  same_text "$(cat "$profile/vy/wallet.json" 2>/dev/null)" "$wallet_before" "%USERPROFILE%\\vy\\wallet.json"
}
check "the MSI uninstalls" uninstall
check "uninstalling removes the files and the PATH entry, and keeps %USERPROFILE%\\vy" uninstalled
# Again: an entry left behind by the first round would show now.
check "the MSI installs again" install
check "installed again, vy is once on the system PATH" installed_once
check "the MSI uninstalls again" uninstall
check "uninstalled again, the system PATH is what it was" uninstalled

echo "$passed passed, $failed failed"
((failed == 0))
