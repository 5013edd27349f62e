#!/usr/bin/env bash
# Checks, from the system calls the built vy makes, that every save is
# durable before vy moves on: the new file's text is synced before its
# rename over the old one, and its directory is synced after, as is the
# home after a first run creates the data directory in it. A killed run
# cannot show this: only a power cut loses what was never synced, and the
# unit tests' file system stands in for the real one.
#
#   synced_saves_test.sh <vy binary>
set -uo pipefail
vy=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/checks.sh
source "$here/../checks.sh"

home=$work/home
mkdir "$home"
# LeakSanitizer stops the program's threads through ptrace, which strace
# already holds; every other run of the suite still looks for leaks.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
# Each command that saves, the first run's profile among them.
for command in "buy 1 btc" "buy --set 2 eth" "sell 1 eth" "set name Grace" "reset"; do
  # shellcheck disable=SC2086 # each command is its own words
  if ! HOME=$home strace -f -y -qq -o "$work/calls" \
    -e trace=openat,mkdir,mkdirat,fsync,fdatasync,rename,renameat,renameat2 \
    "$vy" $command >"$work/stdout" 2>"$work/stderr"; then
    fail "vy $command: $(cat "$work/stderr")"
    continue
  fi
  if ! problems=$(python3 - "$work/calls" "$home" <<'PYTHON'
import re
import sys

calls, home = sys.argv[1], sys.argv[2]
synced = set()      # files and directories synced since their last change
pending = []        # renames and new directories whose directory is not synced yet
problems = []
renames = 0
for line in open(calls):
    # strace -f starts each line with the thread's id and one or more spaces.
    line = re.sub(r"^\d+\s+", "", line)
    if "= -1" in line or not home in line:
        continue
    sync = re.match(r"f(?:data)?sync\(\d+<([^>]*)>\)", line)
    if sync:
        synced.add(sync.group(1))
        pending = [(directory, what) for directory, what in pending if directory != sync.group(1)]
        continue
    rename = re.match(r'rename(?:at2?)?\((?:\d+<[^>]*>, )?"([^"]*)", (?:\d+<[^>]*>, )?"([^"]*)"', line)
    if rename:
        source, target = rename.groups()
        renames += 1
        if source not in synced:
            problems.append(f"{source} renamed over {target} before it was synced")
        pending.append((target.rsplit("/", 1)[0], f"the rename over {target}"))
        continue
    made = re.match(r'mkdir(?:at)?\((?:\d+<[^>]*>, )?"([^"]*)"', line)
    if made:
        pending.append((made.group(1).rsplit("/", 1)[0], f"the new directory {made.group(1)}"))
        continue
    opened = re.match(r'openat\([^"]*"([^"]*)", [^)]*O_CREAT', line)
    if opened:
        synced.discard(opened.group(1))
for directory, what in pending:
    problems.append(f"{directory} was never synced after {what}")
# A trace that this reading cannot follow must not pass for a clean one.
if renames == 0:
    problems.append("no rename into the home was read from the trace")
print("\n".join(problems))
sys.exit(1 if problems else 0)
PYTHON
  ); then
    fail "vy $command: $problems"
  fi
done

finish "Every save was synced on both sides of its rename."
