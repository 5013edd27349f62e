# What the shell tests of what a user installs and runs share; sourced at
# their start. It gives them a temporary folder, $work, removed when they
# end; fail, which notes a failure and goes on, so that one run shows every
# fault; expect_help_screen; processor_of; flip_byte; and finish, which
# ends the run.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# What `vy --help` prints.
help_screen_file=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/golden/help_screen.txt

# Runs a vy in a home of its own with --help, and checks that it prints
# the root help screen and nothing else. The command may run it through
# another program, as Wine runs vy.exe.
#   expect_help_screen <what it is> <command that runs vy>...
expect_help_screen() {
  local what=$1 status
  shift
  mkdir -p "$work/help-home"
  HOME=$work/help-home "$@" --help >"$work/help-stdout" 2>"$work/help-stderr"
  status=$?
  [[ $status == 0 ]] || fail "$what --help exited with $status"
  cmp -s "$work/help-stdout" "$help_screen_file" ||
    fail "$what --help printed: $(cat "$work/help-stdout")"
  [[ ! -s $work/help-stderr ]] ||
    fail "$what --help wrote to standard error: $(cat "$work/help-stderr")"
}

# The processor a Linux program is built for, as the kernel names it
# (uname -m) and as Debian does, from its ELF header; empty for another.
#   read -r machine architecture < <(processor_of <program>)
processor_of() {
  case $(file -b "$1") in
    *", x86-64, "*) echo x86_64 amd64 ;;
    *", ARM aarch64, "*) echo aarch64 arm64 ;;
  esac
}

# Flips the lowest bit of one byte of a file in place, to stand for a
# download that is not what was published.
#   flip_byte <file> <offset>
flip_byte() {
  python3 -c 'import sys
path, offset = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, "rb").read())
data[offset] ^= 1
open(path, "wb").write(data)' "$1" "$2"
}

# Ends the run: status 1 after any failure, else 0 with the given line.
finish() {
  if ((failures > 0)); then
    echo "$failures failed"
    exit 1
  fi
  echo "$1"
  exit 0
}
