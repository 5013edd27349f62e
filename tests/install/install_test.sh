#!/usr/bin/env bash
# Installs a build into a staging directory, as `cmake --install` does for
# a user, and checks what lands there: the tree, the installed vy, the
# manual page under two linters, the completions of three shells (fish
# twice: this system's, and Debian 11's 3.1 in a root made by
# tests/packages/debian_root.sh, so it needs root) and, in an optimised
# build, the hardening of the binary.
#
#   install_test.sh <build directory> <source directory> [--hardened]
set -uo pipefail
build=$1
source=$2
hardened=${3:-}
source "$(dirname "$0")/../checks.sh"

prefix=/usr/local
stage=$work/stage
if ! DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  fail "cmake --install"
fi
root=$stage$prefix

# --- the tree
expected_tree="bin/vy
share/bash-completion/completions/vy
share/doc/vy/LICENSE
share/doc/vy/README.md
share/fish/vendor_completions.d/vy.fish
share/man/man1/vy.1
share/zsh/site-functions/_vy"
tree=$(cd "$stage$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[[ $tree == "$expected_tree" ]] || fail "installed tree:
$tree
expected:
$expected_tree"
[[ $(find "$stage" -path "$root" -prune -o -type f -print) == "" ]] ||
  fail "files outside the prefix: $(find "$stage" -path "$root" -prune -o -type f -print)"
[[ $(stat -c %a "$root/bin/vy") == 755 ]] || fail "bin/vy has mode $(stat -c %a "$root/bin/vy")"
cmp -s "$root/share/doc/vy/README.md" "$source/README.md" || fail "README.md differs from the source's"
cmp -s "$root/share/doc/vy/LICENSE" "$source/LICENSE" || fail "LICENSE differs from the source's"

# --- the installed vy
expect_help_screen "the installed vy" "$root/bin/vy"

# --- the manual page
page=$root/share/man/man1/vy.1
lint=$(mandoc -Tlint "$page" 2>&1) || fail "mandoc -Tlint exited with $?"
[[ -z $lint ]] || fail "mandoc -Tlint: $lint"
lint=$(groff -ww -z -man "$page" 2>&1) || fail "groff exited with $?"
[[ -z $lint ]] || fail "groff -ww -z -man: $lint"
rendered=$(MANWIDTH=80 man -l "$page" 2>&1)
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS COMMANDS 'EXIT STATUS' ENVIRONMENT FILES \
  EXAMPLES 'SEE ALSO'; do
  grep -qx "$heading" <<<"$rendered" || fail "the page has no section $heading"
done
grep -qx '       vy - are you rich or broke today?' <<<"$rendered" || fail "the page's NAME line"
grep -q "$prefix/share/doc/vy/README.md" <<<"$rendered" || fail "the page does not name the README"

# --- a prefix named when installing, not when configuring: the page names
# the README there, and zsh's completion goes where that prefix's zsh
# looks (Debian's reads /usr's from vendor-completions alone).
for other in /opt/vy-elsewhere /usr; do
  zsh_directory=site-functions
  [[ $other == /usr && -f /etc/debian_version ]] && zsh_directory=vendor-completions
  staged=$work/other$other
  if ! DESTDIR=$work/other cmake --install "$build" --prefix "$other" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "cmake --install --prefix $other"
  fi
  [[ -f $staged/share/zsh/$zsh_directory/_vy ]] ||
    fail "with --prefix $other, _vy is at $(cd "$staged" && find . -name _vy)"
  grep -q "$other/share/doc/vy/README.md" <(MANWIDTH=200 man -l "$staged/share/man/man1/vy.1" 2>&1) ||
    fail "with --prefix $other, the page does not name $other/share/doc/vy/README.md"
  rm -rf "$work/other"
done

# --- completions: each case is a command line typed up to the cursor (a
# trailing space starts an empty word) and the words offered there.
completion_cases=(
  'vy |get set buy sell reset help'
  'vy g|get'
  'vy -|--help -h'
  'vy get |profile wallet help'
  'vy get p|profile'
  'vy get profile |help'
  'vy get help |profile wallet help'
  'vy set c |GBP USD EUR'
  'vy set currency U|USD'
  'vy set c -- E|EUR'
  'vy set currency -h |help'
  'vy set currency GBP |'
  'vy set token |'
  'vy set n |'
  'vy buy -|--set --help -h'
  'vy b --|--set --help'
  'vy reset --w|--wallet-only'
  'vy reset --profile-only --|--profile-only --wallet-only --help'
  'vy buy --set |'
  'vy buy |'
  'vy b B|'
  'vy buy 1 |'
  'vy buy 1 -|'
  'vy buy --set 1 E|'
  'vy buy help |help'
  'vy help |get set buy sell reset help'
  'vy help get |'
  'vy -h |get set buy sell reset help'
  'vy -h get |'
  'vy -- -|'
  'vy -- |get set buy sell reset help'
  'vy -- get |profile wallet help'
  'vy -- buy -|--set --help -h'
  'vy foo |'
  'vy sell -|--all --help -h'
  'vy get -x w|wallet'
  # The codes held, in the wallet's order, where the code goes: second, or
  # alone after --all.
  'vy sell |'
  'vy sell 0.5 |BTC ETH DOGE.X XRP'
  'vy s 1 E|ETH'
  'vy sell -- 1 D|DOGE.X'
  'vy sell 1 -|'
  'vy sell --all |BTC ETH DOGE.X XRP'
  'vy s --all X|XRP'
  'vy sell --all=false |'
  'vy sell --all=false 2 |BTC ETH DOGE.X XRP'
  'vy sell --all --all=0 2 |BTC ETH DOGE.X XRP'
  'vy sell --all=f --all=T |BTC ETH DOGE.X XRP'
  'vy sell --all BTC |'
  'vy sell 1 BTC |'
  'vy sell -h |help'
)
# Each shell completes in a home of the test's own, and there, so that a
# word it expanded as a command would leave a file behind. Fish keeps its
# own files elsewhere. The homes lie in the Debian 11 root, where its fish
# finds them as well.
debian=$work/debian-11
mkdir "$debian"
fishes=(system)
if [[ $(id -u) != 0 ]]; then
  fail "fish 3.1 runs in a Debian 11 root, which needs root, for chroot"
elif ! debian_tarball=$(bash "$source/tests/packages/debian_root.sh"); then
  fail "making the Debian 11 root"
elif ! tar -xf "$debian_tarball" -C "$debian"; then
  fail "unpacking the Debian 11 root"
else
  cp "$root/share/fish/vendor_completions.d/vy.fish" "$debian/vy.fish"
  fishes+=(debian-11)
fi
homes=$debian/completion-homes
shell_files=$debian/shell-files
mkdir -p "$homes/wallet/vy" "$homes/no-wallet/vy" "$homes/no-folder" "$shell_files"
# A wallet as a person may have edited it. Only a plain word can be typed
# as it is: the other codes, and anything inside them, are not offered.
cat >"$homes/wallet/vy/wallet.json" <<'EOF'
{"BTC":0.5, "ETH" : 2,
  "DOGE.X":1,"two words":1,"$(touch pwned)":1,"A\":1,\"FAKE":1,
  "-X":1, "it's":1, "`touch pwned`":1, "LINE
BREAK":1,
  "XRP"
  :3}
EOF
touch -d '2001-02-03 04:05:06' "$homes/wallet/vy/wallet.json"
completion_home=$homes/wallet
# The shells keep their own files out of the home, which must show only what
# the completions did there: fish 4 makes a cache folder on every start.
in_completion_home() {
  (cd "$completion_home" &&
    env HOME="$completion_home" XDG_CONFIG_HOME="$shell_files" XDG_DATA_HOME="$shell_files" \
      XDG_CACHE_HOME="$shell_files" "$@")
}
# The same in the Debian 11 root, where the paths lack the root's own.
in_debian_completion_home() {
  local home=${completion_home#"$debian"} files=${shell_files#"$debian"}
  chroot "$debian" /usr/bin/env -i -C "$home" PATH=/usr/bin:/bin HOME="$home" \
    XDG_CONFIG_HOME="$files" XDG_DATA_HOME="$files" XDG_CACHE_HOME="$files" "$@"
}
bash_offers() {
  in_completion_home bash --norc --noprofile -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _vy; echo "${COMPREPLY[*]}"' _ "$root/share/bash-completion/completions/vy" "$@"
}
# What fish offers for a line, each offer as "word<TAB>description", with
# the fish named first: this system's, or Debian 11's. Whatever fish writes
# on its standard error is a fault of the script, noted in $fish_errors
# (these run in subshells, where a failure would not count). Fish 3.1 gives
# -c no arguments, and knows no --no-config: the files it reads are in an
# empty folder of the test's own, and Debian's own start-up file.
fish_errors=$work/fish-errors
fish_complete='source $script; complete -C $line'
fish_described() { # <fish> <line>
  local typed=${2##* } offer
  case $1 in
    system)
      in_completion_home env script="$root/share/fish/vendor_completions.d/vy.fish" line="$2" \
        fish --no-config -c "$fish_complete"
      ;;
    # Fish 3.1 offers too what holds the word typed anywhere, but ranks
    # first what starts with it, in any letter case: only those count.
    debian-11)
      in_debian_completion_home script=/vy.fish line="$2" fish -c "$fish_complete" |
        while IFS= read -r offer; do
          [[ ${offer^^} == "${typed^^}"* ]] && printf '%s\n' "$offer"
        done
      ;;
  esac 2>"$work/fish-stderr"
  [[ ! -s $work/fish-stderr ]] || printf 'fish (%s) for [%s] wrote: %s\n' "$1" "$2" \
    "$(cat "$work/fish-stderr")" >>"$fish_errors"
}
fish_offers() { fish_described "$1" "$2" | cut -f1 | paste -sd' '; }
# zsh completes only inside its line editor, so _describe, which would
# hand the offers to it, prints those that fit the word typed so far: their
# words, or with "described" each as "word:description" on a line.
zsh_offers() {
  in_completion_home zsh -f -c '
    _describe() {
      local -a offers
      offers=("${(@P)4}")
      if [[ -n $mode ]]; then
        print -rl -- "${(@M)offers:#${PREFIX}*}"
        return
      fi
      offers=(${offers%%:*})
      print -r -- ${(M)offers:#${PREFIX}*}
    }
    mode=$1 file=$2; shift 2
    words=("$@"); CURRENT=$#words; PREFIX=${words[CURRENT]}
    source "$file"' _ "${mode:-}" "$root/share/zsh/site-functions/_vy" "$@"
}
sorted() { tr ' ' '\n' <<<"$1" | LC_ALL=C sort | paste -sd' '; }
check_completion() {
  local line=${1%|*} expected=${1#*|} offered words
  local where="[$line] in ${completion_home##*/}"
  read -ra words <<<"$line"
  [[ $line == *' ' ]] && words+=("")
  offered=$(bash_offers "${words[@]}")
  [[ $offered == "$expected" ]] || fail "bash offers [$offered] for $where, expected [$expected]"
  offered=$(mode= zsh_offers "${words[@]}")
  [[ $offered == "$expected" ]] || fail "zsh offers [$offered] for $where, expected [$expected]"
  # fish orders what it offers by itself.
  for fish in "${fishes[@]}"; do
    offered=$(fish_offers "$fish" "$line")
    [[ $(sorted "$offered") == "$(sorted "$expected")" ]] ||
      fail "fish ($fish) offers [$offered] for $where, expected [$expected]"
  done
}
# What a home holds: every entry with its type, mode, size and time, and
# every file's checksum.
home_tree() {
  (cd "$1" && find . -printf '%p %y %m %s %T@\n' | LC_ALL=C sort &&
    find . -type f -exec cksum {} + | LC_ALL=C sort)
}
declare -A tree_before
for home in "$homes"/*; do tree_before[$home]=$(home_tree "$home"); done
for case in "${completion_cases[@]}"; do check_completion "$case"; done
# With no wallet, or no folder for it, the code offers nothing.
for completion_home in "$homes/no-wallet" "$homes/no-folder"; do
  for case in 'vy sell 1 |' 'vy sell --all |' 'vy s --all=1 -- B|'; do check_completion "$case"; done
done
completion_home=$homes/wallet
# bash splits "--all=true" at the "=", and the value is no argument.
offered=$(bash_offers vy sell --all = true '')
[[ $offered == 'BTC ETH DOGE.X XRP' ]] || fail "bash offers [$offered] after --all=true"
offered=$(bash_offers vy sell --all = false 1 '')
[[ $offered == 'BTC ETH DOGE.X XRP' ]] || fail "bash offers [$offered] after --all=false 1"
offered=$(bash_offers vy sell --all = false '')
[[ $offered == '' ]] || fail "bash offers [$offered] after --all=false, expected []"
# A help option set false asks for no help; the last one counts.
offered=$(bash_offers vy --help = false get '')
[[ $offered == 'profile wallet help' ]] || fail "bash offers [$offered] after --help=false get"
offered=$(bash_offers vy -h = false --help = 1 get '')
[[ $offered == '' ]] || fail "bash offers [$offered] after --help=1 get"
for fish in "${fishes[@]}"; do
  offered=$(fish_offers "$fish" 'vy --help=false get ')
  [[ $(sorted "$offered") == 'help profile wallet' ]] ||
    fail "fish ($fish) offers [$offered] after --help=false get"
  offered=$(fish_offers "$fish" 'vy --help=t get ')
  [[ $offered == '' ]] || fail "fish ($fish) offers [$offered] after --help=t get"
done
# vy upper-cases the codes it is given, so a code typed in lower case is
# offered too; zsh matches as its user has it set.
for case in 'vy sell 1 b|BTC' 'vy s --all doge|DOGE.X' 'vy set c u|USD' 'vy set currency eu|EUR'; do
  line=${case%|*}
  expected=${case#*|}
  read -ra words <<<"$line"
  offered=$(bash_offers "${words[@]}")
  [[ $offered == "$expected" ]] || fail "bash offers [$offered] for [$line], expected [$expected]"
  for fish in "${fishes[@]}"; do
    offered=$(fish_offers "$fish" "$line")
    [[ $offered == "$expected" ]] ||
      fail "fish ($fish) offers [$offered] for [$line], expected [$expected]"
  done
done
# Completing read the wallet but changed nothing in any home.
for home in "$homes"/*; do
  [[ $(home_tree "$home") == "${tree_before[$home]}" ]] ||
    fail "completing changed ${home##*/}:
$(diff <(echo "${tree_before[$home]}") <(home_tree "$home"))"
done

# zsh and fish describe each option by what it does; bash shows none.
description_cases=(
  'vy buy --s|--set:set the amount held instead of adding to it'
  'vy s --a|--all:sell the whole holding'
  'vy reset --p|--profile-only:reset the profile alone'
  'vy reset --w|--wallet-only:reset the wallet alone'
  'vy get profile --h|--help:show help'
  'vy set currency --h|--help:show help'
  'vy help --h|--help:show help'
)
for case in "${description_cases[@]}"; do
  line=${case%%|*}
  expected=${case#*|}
  read -ra words <<<"$line"
  described=$(mode=described zsh_offers "${words[@]}")
  [[ $described == "$expected" ]] || fail "zsh describes [$described] for [$line], expected [$expected]"
  for fish in "${fishes[@]}"; do
    described=$(fish_described "$fish" "$line" | tr '\t' :)
    [[ $described == "$expected" ]] ||
      fail "fish ($fish) describes [$described] for [$line], expected [$expected]"
  done
done

zsh -n "$root/share/zsh/site-functions/_vy" || fail "zsh -n on _vy"
fish --no-execute "$root/share/fish/vendor_completions.d/vy.fish" || fail "fish --no-execute on vy.fish"
if [[ " ${fishes[*]} " == *" debian-11 "* ]]; then
  in_debian_completion_home fish --no-execute /vy.fish || fail "fish 3.1 --no-execute on vy.fish"
fi
[[ ! -s $fish_errors ]] || fail "$(cat "$fish_errors")"

# --- hardening, as Debian's hardening-check reads it
if [[ $hardened == --hardened ]]; then
  binary=$root/bin/vy
  readelf -hW "$binary" | grep -q 'Type: *DYN' || fail "vy is not a position-independent executable"
  readelf -lW "$binary" | grep -q GNU_RELRO || fail "vy has no read-only relocations"
  readelf -dW "$binary" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || fail "vy does not bind at start"
  symbols=$(readelf --dyn-syms -W "$binary")
  grep -q __stack_chk_fail <<<"$symbols" || fail "vy has no stack protector"
  grep -Eq '__[a-z0-9_]+_chk' <<<"${symbols//__stack_chk_fail/}" ||
    fail "vy calls no fortified functions"
  # Control-flow protection, each processor's own, seen where vy's code
  # starts (the C library's start-up code has some either way): on x86-64
  # a landing pad for indirect branches; on ARM a signed return address,
  # and landing pads elsewhere.
  read -r machine _ < <(processor_of "$binary")
  instructions() { "$1" -d "${@:2}" "$binary" | awk -F '\t' 'NF > 2 { print $3 }'; }
  case $machine in
    x86_64)
      [[ $(instructions objdump --disassemble=main | head -n 1) == endbr64 ]] ||
        fail "vy's main starts with no endbr64"
      ;;
    aarch64)
      [[ $(instructions aarch64-linux-gnu-objdump --disassemble=main | head -n 1) == paciasp ]] ||
        fail "vy's main starts with no paciasp"
      [[ $(instructions aarch64-linux-gnu-objdump | grep -cx bti) -gt 0 ]] ||
        fail "vy has no bti instructions"
      ;;
    *) fail "vy is built for no known processor: $(file -b "$binary")" ;;
  esac
fi

finish "all install checks passed"
