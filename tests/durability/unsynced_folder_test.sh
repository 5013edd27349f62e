#!/usr/bin/env bash
# Checks what the built vy does when a save's fsync fails, each failure
# made by strace in place of the real call, since no file system fails one
# at will. The rename is the point at which a change is made: a failed sync
# of the new file before it fails the save and leaves the old file; a
# failed sync of the folder after it does not undo the change, which vy
# shows as done, with one warning that a power cut may still take it back.
#
#   unsynced_folder_test.sh <vy binary>
set -uo pipefail
vy=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/checks.sh
source "$here/../checks.sh"

# LeakSanitizer stops the program's threads through ptrace, which strace
# already holds; every other run of the suite still looks for leaks.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# Runs vy in a fresh home, with the data files that `set_up` (a vy command
# line, or "none") makes first, then once more with its nth fsync failing,
# and checks what that run printed, its status, the bytes of one data file
# and that no temporary file is left beside it.
#   check <what> <set-up> <command> <nth fsync> <status> <stdout> <stderr> <file> <bytes>
check() {
  local what=$1 set_up=$2 command=$3 nth=$4 status=$5 stdout=$6 stderr=$7 file=$8 bytes=$9
  local home=$work/home-$((++homes)) got
  mkdir "$home"
  if [[ $set_up != none ]]; then
    # shellcheck disable=SC2086 # each command is its own words
    HOME=$home "$vy" $set_up >/dev/null || fail "$what: vy $set_up failed"
  fi
  # shellcheck disable=SC2086 # each command is its own words
  HOME=$home strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:error=EIO:when="$nth" \
    "$vy" $command >"$work/stdout" 2>"$work/stderr"
  got=$?
  [[ $got == "$status" ]] || fail "$what: exited with $got, not $status"
  stdout=${stdout//\{home\}/$home}
  stderr=${stderr//\{home\}/$home}
  bytes=${bytes//\{home\}/$home}
  [[ $(cat "$work/stdout") == "$stdout" ]] || fail "$what: printed $(cat "$work/stdout")"
  [[ $(cat "$work/stderr") == "$stderr" ]] || fail "$what: wrote $(cat "$work/stderr")"
  [[ $(cat "$home/vy/$file" 2>&1) == "$bytes" ]] ||
    fail "$what: $file holds $(cat "$home/vy/$file" 2>&1)"
  [[ $(ls -A "$home/vy" | tr '\n' ' ') == "profile.json wallet.json " ]] ||
    fail "$what: the data folder holds $(ls -A "$home/vy" | tr '\n' ' ')"
}
homes=0

saved="is saved, but may not survive a power cut: sync {home}/vy: input/output error"
profile='{"name":"Chief","token":"abc","baseCurrency":"GBP","fileUrl":"{home}/vy/profile.json",'
profile+='"lastCheckedTime":"0001-01-01T00:00:00Z","lastCheckedAmount":0}'
first_run=$'{\n\t\t\t"name": "Chief",\n\t\t\t"token": "",\n\t\t\t"baseCurrency": "GBP"\n\t\t}'

# A save makes two calls: the new file's sync (1), then its folder's (2).
check "buy, the file's sync failing" "buy 1 eth" "buy 1 eth" 1 2 "" \
  "panic: sync {home}/vy/wallet.json: input/output error" wallet.json '{"ETH":1}'
check "buy, the folder's sync failing" "buy 1 eth" "buy 1 eth" 2 0 \
  $'Previous holdings of ETH : 1\nNew holdings of ETH : 2' \
  "warning: {home}/vy/wallet.json $saved" wallet.json '{"ETH":2}'
check "sell --all, the folder's sync failing" "buy 1 eth" "sell --all eth" 2 0 \
  $'Previous holdings of ETH : 1\nNew holdings of ETH : 0' \
  "warning: {home}/vy/wallet.json $saved" wallet.json '{}'
check "set token, the file's sync failing" "buy 1 eth" "set token abc" 1 2 "" \
  "panic: sync {home}/vy/profile.json: input/output error" profile.json "$first_run"
check "set token, the folder's sync failing" "buy 1 eth" "set token abc" 2 0 "" \
  "warning: {home}/vy/profile.json $saved" profile.json "$profile"
# The profile's save, then the wallet's: each warned of apart.
check "reset, the profile's folder failing" "buy 1 eth" "reset" 2 0 "" \
  "warning: {home}/vy/profile.json $saved" wallet.json '{}'
check "reset, the wallet's folder failing" "buy 1 eth" "reset" 4 0 "" \
  "warning: {home}/vy/wallet.json $saved" wallet.json '{}'
# A first run syncs the new data folder into the home (1), then writes the
# first profile (2, 3) and the empty wallet (4, 5), which hold nothing of
# the user's, and whose folder's failed sync goes unsaid; then the purchase.
check "a first buy, the first profile's folder failing" none "buy 1 eth" 3 0 \
  $'Previous holdings of ETH : 0\nNew holdings of ETH : 1' "" wallet.json '{"ETH":1}'
check "a first buy, the empty wallet's folder failing" none "buy 1 eth" 5 0 \
  $'Previous holdings of ETH : 0\nNew holdings of ETH : 1' "" wallet.json '{"ETH":1}'
check "a first buy, the purchase's folder failing" none "buy 1 eth" 7 0 \
  $'Previous holdings of ETH : 0\nNew holdings of ETH : 1' \
  "warning: {home}/vy/wallet.json $saved" wallet.json '{"ETH":1}'

finish "A failed sync before the rename failed the save; one after it was warned of."
