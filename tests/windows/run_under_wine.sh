#!/usr/bin/env bash
# Runs a Windows program under Wine, in a Wine prefix of its own that is
# made for this run and removed after it, with the prefix's Wine server
# ended, so that no Wine process outlives the run. The program's exit
# status is this script's, and its standard error joins its output.
#
#   run_under_wine.sh <program.exe> [arguments...]
#
# On a loaded machine Wine itself now and then fails to start a program
# (say, "wine: could not load kernel32.dll, status c0000135", from a
# prefix whose making was cut short). A run that failed saying nothing, or
# only Wine's own "wine: " lines, never reached the program: it is made
# again in a fresh prefix, up to twice, and said so. A run that printed
# anything of the program's is never made again.
set -uo pipefail
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
log=$(mktemp "${TMPDIR:-/tmp}/vy-wine-log-XXXXXX")
trap 'rm -f "$log"' EXIT

run_once() {
  local prefix status
  prefix=$(mktemp -d "${TMPDIR:-/tmp}/vy-wine-XXXXXX")
  export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # The prefix is made on the first start; its messages are not the program's.
  "$wine" cmd /c exit >/dev/null 2>&1
  "$wine" "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  "$wineserver" -k 2>/dev/null
  "$wineserver" -w 2>/dev/null
  rm -rf "$prefix"
  return "$status"
}

for attempt in 1 2 3; do
  run_once "$@"
  status=$?
  if ((status == 0 || attempt == 3)) || grep -qv '^wine: ' "$log"; then break; fi
  echo "run_under_wine.sh: Wine did not start $1 (status $status); running it again" >&2
done
exit "$status"
