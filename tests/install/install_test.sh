#!/usr/bin/env bash
# Installs a build into a staging directory, as `cmake --install` does for
# a user, and checks what lands there: the tree, the installed vy, the
# manual page under two linters, the completions of three shells and, in an
# optimised build, the hardening of the binary.
#
#   install_test.sh <build directory> <source directory> [--hardened]
set -uo pipefail
build=$1
source=$2
hardened=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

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

# --- the installed vy
screen=$(printf '%s\n' \
  'NAME:' \
  '   vy - are you rich or broke today?' \
  '' \
  'USAGE:' \
  '   vy [global options] command [command options] [arguments...]' \
  '' \
  'COMMANDS:' \
  '   get      ' \
  '   set      ' \
  '   buy, b   buy a crypto currency' \
  '   sell, s  sell a crypto currency' \
  '   reset    reset your wallet or profile' \
  '   help, h  Shows a list of commands or help for one command' \
  '' \
  'GLOBAL OPTIONS:' \
  '   --help, -h  show help'; echo x)
mkdir "$work/home"
HOME=$work/home "$root/bin/vy" --help >"$work/stdout" 2>"$work/stderr"
status=$?
[[ $status == 0 ]] || fail "installed vy --help exited with $status"
[[ "$(cat "$work/stdout"; echo x)" == "$screen" ]] || fail "installed vy --help printed:
$(cat "$work/stdout")"
[[ ! -s $work/stderr ]] || fail "installed vy --help wrote to standard error: $(cat "$work/stderr")"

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
  'vy set c |help'
  'vy buy -|--set --help -h'
  'vy b --|--set --help'
  'vy reset --w|--wallet-only'
  'vy reset --profile-only --|--profile-only --wallet-only --help'
  'vy buy --set |help'
  'vy buy 1 |'
  'vy buy 1 -|'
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
)
bash_offers() {
  bash --norc --noprofile -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _vy; echo "${COMPREPLY[*]}"' _ "$root/share/bash-completion/completions/vy" "$@"
}
fish_offers() {
  fish --no-config -c 'source $argv[1]; complete -C $argv[2]' \
    "$root/share/fish/vendor_completions.d/vy.fish" "$1" | cut -f1 | paste -sd' '
}
# zsh completes only inside its line editor, so _describe, which would
# hand the offers to it, prints those that fit the word typed so far.
zsh_offers() {
  zsh -f -c '
    _describe() {
      local -a offers
      offers=("${(@P)4}")
      offers=(${offers%%:*})
      print -r -- ${(M)offers:#${PREFIX}*}
    }
    file=$1; shift
    words=("$@"); CURRENT=$#words; PREFIX=${words[CURRENT]}
    source "$file"' _ "$root/share/zsh/site-functions/_vy" "$@"
}
sorted() { tr ' ' '\n' <<<"$1" | LC_ALL=C sort | paste -sd' '; }
for case in "${completion_cases[@]}"; do
  line=${case%|*}
  expected=${case#*|}
  read -ra words <<<"$line"
  [[ $line == *' ' ]] && words+=("")
  offered=$(bash_offers "${words[@]}")
  [[ $offered == "$expected" ]] || fail "bash offers [$offered] for [$line], expected [$expected]"
  offered=$(zsh_offers "${words[@]}")
  [[ $offered == "$expected" ]] || fail "zsh offers [$offered] for [$line], expected [$expected]"
  # fish orders what it offers by itself.
  offered=$(fish_offers "$line")
  [[ $(sorted "$offered") == "$(sorted "$expected")" ]] ||
    fail "fish offers [$offered] for [$line], expected [$expected]"
done
# bash splits "--set=true" at the "=", and the value is not a command.
offered=$(bash_offers vy buy --set = true '')
[[ $offered == help ]] || fail "bash offers [$offered] after --set=true, expected [help]"
offered=$(fish_offers 'vy buy --set=true ')
[[ $offered == help ]] || fail "fish offers [$offered] after --set=true, expected [help]"
# A help option set false asks for no help; the last one counts.
offered=$(bash_offers vy --help = false get '')
[[ $offered == 'profile wallet help' ]] || fail "bash offers [$offered] after --help=false get"
offered=$(bash_offers vy -h = false --help = 1 get '')
[[ $offered == '' ]] || fail "bash offers [$offered] after --help=1 get"
offered=$(fish_offers 'vy --help=false get ')
[[ $(sorted "$offered") == 'help profile wallet' ]] || fail "fish offers [$offered] after --help=false get"
offered=$(fish_offers 'vy --help=t get ')
[[ $offered == '' ]] || fail "fish offers [$offered] after --help=t get"

zsh -n "$root/share/zsh/site-functions/_vy" || fail "zsh -n on _vy"
fish --no-execute "$root/share/fish/vendor_completions.d/vy.fish" || fail "fish --no-execute on vy.fish"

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
fi

if ((failures > 0)); then
  echo "$failures failed"
  exit 1
fi
echo "all install checks passed"
