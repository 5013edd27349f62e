#!/usr/bin/env bash
# Runs a Windows program under Wine, in a Wine prefix of its own that is
# made for this run and removed after it, with the prefix's Wine server
# ended, so that no Wine process outlives the run. The program's exit
# status is this script's.
#
#   run_under_wine.sh <program.exe> [arguments...]
set -uo pipefail
prefix=$(mktemp -d "${TMPDIR:-/tmp}/vy-wine-XXXXXX")
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# The prefix is made on the first start; its messages are not the program's.
"$wine" cmd /c exit >/dev/null 2>&1
"$wine" "$@"
status=$?
"$wineserver" -k 2>/dev/null
"$wineserver" -w 2>/dev/null
rm -rf "$prefix"
exit $status
