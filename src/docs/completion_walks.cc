#include "docs/completion_walks.h"

namespace vy::docs {

// Each walk reads the words as vy does: options first at each level ("--"
// ends them), then a command word that leads one level down. Any other
// word is an argument: it ends the options, and the arguments that follow
// are counted, for each place among them offers its own words. After the
// help option the first word is a topic instead, and the walk ends there.
//
// The held codes are read by the shell itself, never by starting vy: vy
// creates the data files that it needs, and a completion must change
// nothing. Only codes that can be typed as a plain word are offered:
// ASCII letters, digits and "_", and after the first also "." and "-" (a
// "-" first would read as an option). Bash expands the words given to
// `compgen -W`, and every shell inserts a word as it is, so a code holding
// a quote, a backslash, a space, "$" or the like would be typed as
// something else, or run as a command. In bash and zsh the C locale makes
// the ranges ASCII and the offsets bytes.

const char kPosixFunctions[] =
    R"sh(# Records the option word $1, without its "=value", as set or not by the
# value $2; the last one counts.
_vy_set_option() {
  local name=${1#-}
  name=${name#-}
  set_options=${set_options//" $name "/ }
  case $2 in
    @TRUE@) set_options+="$name " ;;
  esac
}

# Whether the help option is among the options set at this level.
_vy_asks_help() {
  case $set_options in
    @ASKS_HELP@) return 0 ;;
  esac
  return 1
}

# What the place at index $2 among the places of the level $1 offers, the
# places that a set option drops left out.
_vy_place() {
  local place n=0
  values=()
  for place in "${places[@]}"; do
    [[ $place == */* && $set_options == *" ${place#*/} "* ]] && continue
    if ((n++ == $2)); then
      _vy_offers "$1/${place%/*}"
      return
    fi
  done
}

)sh";

const char kBashWalk[] =
    R"sh(# Adds the codes held in the wallet file to the values offered: only plain
# words, for bash inserts a word as it is, and a code with a quote, a space
# or a "$" would be typed, or run, as something else.
_vy_held_codes() {
  local LC_ALL=C file=${HOME:-}/vy/wallet.json text code
  local string='^[^"]*"((\\.|[^\\"])*)"[[:space:]]*(:?)'
  local plain='^[A-Za-z0-9_][A-Za-z0-9_.-]*$'
  [[ ${HOME:-} && -f $file && -r $file ]] || return
  IFS= read -r -d '' text <"$file" 2>/dev/null
  # Each JSON string in turn, so that none is read from inside another; a
  # key is one that a colon follows.
  while [[ $text =~ $string ]]; do
    text=${text:${#BASH_REMATCH[0]}}
    code=${BASH_REMATCH[1]}
    if [[ ${BASH_REMATCH[3]} && $code =~ $plain && " ${values[*]} " != *" $code "* ]]; then
      values+=("$code")
    fi
  done
}

# Offers the values that start with $1 in any letter case, for vy
# upper-cases every code it is given: "b" leads to BTC. In the C locale,
# for vy upper-cases ASCII alike in every language, where a Turkish
# locale would make "i" a dotted capital.
_vy_matching() {
  local LC_ALL=C value
  for value in "${values[@]}"; do
    [[ ${value^^} == "${1^^}"* ]] && COMPREPLY+=("$value")
  done
}

_vy() {
  local cur=${COMP_WORDS[COMP_CWORD]} word level= next= commands= options= option=
  local reading_options=1 set_options=' ' position=0 i=1
  local -a places values
  COMPREPLY=()
  while ((i < COMP_CWORD)); do
    word=${COMP_WORDS[i]}
    ((i++))
    # bash splits "--all=false" at the "=": the value comes next.
    if [[ $word == = ]]; then
      [[ $option ]] && _vy_set_option "$option" "${COMP_WORDS[i]}"
      ((i++))
      continue
    fi
    option=
    if [[ $reading_options && $word == -?* ]]; then
      case $word in
        --) reading_options= ;;
        *=*) _vy_set_option "${word%%=*}" "${word#*=}" ;;
        *) option=$word && _vy_set_option "$word" true ;;
      esac
      continue
    fi
    reading_options=
    _vy_asks_help && return
    if ((position == 0)); then
      _vy_next "$level" "$word"
      if [[ $next ]]; then
        level=$next reading_options=1 set_options=' '
        continue
      fi
    fi
    ((position++))
  done
  [[ $cur == = || ${COMP_WORDS[COMP_CWORD - 1]} == = ]] && return
  _vy_level "$level"
  if [[ $reading_options && $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif _vy_asks_help || ((${#places[@]} == 0 && position == 0)); then
    COMPREPLY=($(compgen -W "$commands" -- "$cur"))
  else
    _vy_place "$level" "$position"
    _vy_matching "$cur"
  fi
}
complete -F _vy vy
)sh";

const char kZshWalk[] =
    R"sh(# Adds the codes held in the wallet file to the values offered: only plain
# words, for a code with a quote, a space or a "$" would be typed as
# something else.
_vy_held_codes() {
  emulate -L zsh
  local LC_ALL=C file=${HOME:-}/vy/wallet.json text code
  local string='^[^"]*"((\\.|[^\\"])*)"[[:space:]]*(:?)'
  local plain='^[A-Za-z0-9_][A-Za-z0-9_.-]*$'
  [[ -n ${HOME:-} && -f $file && -r $file ]] || return
  IFS= read -r -d '' text <$file 2>/dev/null
  # Each JSON string in turn, so that none is read from inside another; a
  # key is one that a colon follows.
  while [[ $text =~ $string ]]; do
    text=${text[${#MATCH} + 1, -1]}
    code=$match[1]
    if [[ -n $match[3] && $code =~ $plain && ${values[(Ie)$code]} == 0 ]]; then
      values+=($code)
    fi
  done
}

_vy() {
  local word level= next= reading_options=1 set_options=' ' position=0 i
  local -a commands options places values
  for ((i = 2; i < CURRENT; i++)); do
    word=${words[i]}
    if [[ -n $reading_options && $word == -?* ]]; then
      case $word in
        --) reading_options= ;;
        *=*) _vy_set_option "${word%%=*}" "${word#*=}" ;;
        *) _vy_set_option "$word" true ;;
      esac
      continue
    fi
    reading_options=
    _vy_asks_help && return 1
    if ((position == 0)); then
      _vy_next "$level" "$word"
      if [[ -n $next ]]; then
        level=$next reading_options=1 set_options=' '
        continue
      fi
    fi
    ((position++))
  done
  _vy_level "$level"
  if [[ -n $reading_options && $PREFIX == -* ]]; then
    _describe -t options 'option' options
  elif _vy_asks_help || ((${#places} == 0 && position == 0)); then
    _describe -t commands 'command' commands
  else
    _vy_place "$level" "$position"
    _describe -t values 'value' values
  fi
}

_vy "$@"
)sh";

const char kFishWalk[] =
    R"sh(# Whether the help option is among the options set, given as arguments.
function __vy_asks_help
    for name in @HELP_NAMES@
        contains -- $name $argv; and return 0
    end
    return 1
end

# The codes held in the wallet file: only plain words, for a code with a
# quote, a space or a "$" would be typed as something else.
function __vy_held_codes
    set -q HOME[1]; and test -n "$HOME"; or return
    set -l file $HOME/vy/wallet.json
    test -f $file -a -r $file; or return
    # Whole, as one argument: string match reads its input line by line,
    # and a key's colon may stand on the next line. Its line breaks become
    # spaces, so that no match printed below spans lines: a piece of one
    # would come out as a line of its own.
    set -l text (string collect <$file 2>/dev/null)
    test -n "$text"; or return
    set text (string replace -a \n ' ' -- $text)
    # Each JSON string in turn, so that none is read from inside another.
    # Each match prints whole, then what its group caught: only a key, one
    # that a colon follows, catches its text. A whole match starts with a
    # quote, which no plain word does. (Fish 3.1, Debian 11's, cannot print
    # the groups alone.)
    string match -ra -- '"((?:\\\\.|[^"\\\\])*)"\s*:|"(?:\\\\.|[^"\\\\])*"' $text |
        string match -r -- '^[A-Za-z0-9_][A-Za-z0-9_.-]*$'
end

function __vy_complete
    set -l words (commandline -opc)
    set -e words[1]
    set -l current (commandline -ct)
    set -l level ''
    set -l reading_options 1
    set -l set_options
    set -l position 0
    for word in $words
        if test $reading_options = 1; and string match -qr -- '^-.' $word
            if test $word = --
                set reading_options 0
                continue
            end
            # The name and any value; the last one given counts.
            set -l option (string split -m 1 = -- (string replace -r -- '^--?' '' $word))
            set -l index (contains -i -- $option[1] $set_options)
            and set -e set_options[$index]
            if not set -q option[2]; or contains -- $option[2] @TRUE@
                set -a set_options $option[1]
            end
            continue
        end
        set reading_options 0
        __vy_asks_help $set_options; and return
        if test $position = 0
            set -l next (__vy_next $level $word)
            if test -n "$next"
                set level $next
                set reading_options 1
                set set_options
                continue
            end
        end
        set position (math $position + 1)
    end
    set -l places (__vy_places $level)
    if test $reading_options = 1; and string match -q -- '-*' $current
        __vy_options $level
    else if __vy_asks_help $set_options; or test (count $places) = 0 -a $position = 0
        __vy_commands $level
    else
        # The places that a set option drops are left out.
        set -l index 0
        for place in $places
            set -l parts (string split -m 1 / -- $place)
            set -q parts[2]; and contains -- $parts[2] $set_options; and continue
            if test $index = $position
                __vy_offers $level/$parts[1]
                return
            end
            set index (math $index + 1)
        end
    end
end

complete -c vy -f -a '(__vy_complete)'
)sh";

}  // namespace vy::docs
