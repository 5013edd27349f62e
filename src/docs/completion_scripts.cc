#include "docs/completion_scripts.h"

#include <utility>

namespace vy::docs {
namespace {

// The spellings of true that the command line takes for a boolean value.
constexpr char kTrueValues[] = "1 t T TRUE true True";

// The walks over the words typed so far. @HELP@ stands for the patterns of
// the help option's words, @HELP_VALUE@ for the same with "=value", and
// @TRUE@ for the spellings of true.

constexpr char kBashWalk[] = R"(_vy() {
  local cur=${COMP_WORDS[COMP_CWORD]} word level= next= commands= options=
  local reading_options=1 asked_help= help_option= i=1
  COMPREPLY=()
  while ((i < COMP_CWORD)); do
    word=${COMP_WORDS[i]}
    ((i++))
    # bash splits "--set=true" at the "=": the value comes next.
    if [[ $word == = ]]; then
      [[ $help_option ]] && _vy_asks_help "${COMP_WORDS[i]}"
      ((i++))
      continue
    fi
    if [[ $reading_options && $word == -?* ]]; then
      help_option=
      case $word in
        --) reading_options= ;;
        @HELP@) asked_help=1 help_option=1 ;;
        @HELP_VALUE@) _vy_asks_help "${word#*=}" ;;
      esac
      continue
    fi
    # After the help option the first word is a topic, and that ends it.
    [[ $asked_help ]] && return
    _vy_next "$level" "$word"
    [[ $next ]] || return
    level=$next reading_options=1 asked_help=
  done
  [[ $cur == = || ${COMP_WORDS[COMP_CWORD - 1]} == = ]] && return
  _vy_level "$level"
  if [[ $reading_options && $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  else
    COMPREPLY=($(compgen -W "$commands" -- "$cur"))
  fi
}
complete -F _vy vy
)";

constexpr char kZshWalk[] = R"(_vy() {
  local word level= next= reading_options=1 asked_help= i
  local -a commands options
  for ((i = 2; i < CURRENT; i++)); do
    word=${words[i]}
    if [[ -n $reading_options && $word == -?* ]]; then
      case $word in
        --) reading_options= ;;
        @HELP@) asked_help=1 ;;
        @HELP_VALUE@) _vy_asks_help "${word#*=}" ;;
      esac
      continue
    fi
    # After the help option the first word is a topic, and that ends it.
    [[ -n $asked_help ]] && return 1
    _vy_next "$level" "$word"
    [[ -n $next ]] || return 1
    level=$next reading_options=1 asked_help=
  done
  _vy_level "$level"
  if [[ -n $reading_options && $PREFIX == -* ]]; then
    _describe -t options 'option' options
  else
    _describe -t commands 'command' commands
  fi
}

_vy "$@"
)";

constexpr char kFishWalk[] = R"(function __vy_complete
    set -l words (commandline -opc)
    set -e words[1]
    set -l current (commandline -ct)
    set -l level ''
    set -l reading_options 1
    set -l asked_help 0
    for word in $words
        if test $reading_options = 1; and string match -qr -- '^-.' $word
            switch $word
                case --
                    set reading_options 0
                case @HELP@
                    set asked_help 1
                case @HELP_VALUE@
                    # The last value given counts.
                    set asked_help 0
                    contains -- (string split -m 1 = -- $word)[2] @TRUE@
                    and set asked_help 1
            end
            continue
        end
        # After the help option the first word is a topic, and that ends it.
        test $asked_help = 1; and return
        set -l next (__vy_next $level $word)
        test -n "$next"; or return
        set level $next
        set reading_options 1
        set asked_help 0
    end
    if test $reading_options = 1; and string match -q -- '-*' $current
        __vy_options $level
    else
        __vy_commands $level
    end
end

complete -c vy -f -a '(__vy_complete)'
)";

std::string Heading(const std::string& shell) {
  return "# " + shell + " completion for vy. Generated from vy's command table; do not edit.\n\n";
}

// Single quotes for bash and zsh: a quote inside closes them around it.
std::string PosixQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Fish reads a backslash inside single quotes as an escape.
std::string FishQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

std::string Joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += separator;
    joined += part;
  }
  return joined;
}

std::string Substituted(std::string text,
                        const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [name, value] : values) {
    for (std::size_t at = text.find(name); at != std::string::npos;
         at = text.find(name, at + value.size())) {
      text.replace(at, name.size(), value);
    }
  }
  return text;
}

// The patterns for the walks, each shell's quoting and separator applied.
// Fish expands an unquoted pattern as file names; a quoted one still matches.
std::vector<std::pair<std::string, std::string>> WalkValues(
    const std::vector<CompletionLevel>& levels, const std::string& separator,
    std::string (*quote)(const std::string&)) {
  std::vector<std::string> plain;
  std::vector<std::string> with_value;
  for (const std::string& name : levels.front().help_option_names) {
    for (const char* dashes : {"-", "--"}) {
      plain.push_back(quote(dashes + name));
      with_value.push_back(quote(dashes + name + "=*"));
    }
  }
  std::string true_values = kTrueValues;
  true_values = Substituted(true_values, {{" ", separator}});
  return {{"@HELP_VALUE@", Joined(with_value, separator)},
          {"@HELP@", Joined(plain, separator)},
          {"@TRUE@", true_values}};
}

std::string Unquoted(const std::string& text) { return text; }

// "a b c", for a word list; the names are plain (checked when the levels
// were made), so no word needs quoting inside it.
std::string WordList(const std::vector<OfferedWord>& words) {
  std::vector<std::string> list;
  for (const OfferedWord& offered : words) list.push_back(offered.word);
  return Joined(list, " ");
}

// What bash and zsh share: where each word leads, and the help option's
// value read.
std::string PosixFunctions(const std::vector<CompletionLevel>& levels) {
  std::string text =
      "# The level that a command word leads to; none for an argument.\n"
      "_vy_next() {\n  next=\n  case $1/$2 in\n";
  for (const CompletionLevel& level : levels) {
    for (const auto& [word, below] : level.next) {
      text += "    " + PosixQuote(level.id + "/" + word) + ") next=" + PosixQuote(below) + " ;;\n";
    }
  }
  text += "  esac\n}\n\n";
  return text + Substituted(
                    "# Whether the help option's value asks for help; the last one counts.\n"
                    "_vy_asks_help() {\n"
                    "  case $1 in\n"
                    "    @TRUE@) asked_help=1 ;;\n"
                    "    *) asked_help= ;;\n"
                    "  esac\n"
                    "}\n\n",
                    WalkValues(levels, " | ", Unquoted));
}

}  // namespace

std::string BashCompletion(const std::vector<CompletionLevel>& levels) {
  std::string script = Heading("bash");
  script +=
      "# The words a level offers: its commands, and its options.\n_vy_level() {\n  case $1 in\n";
  for (const CompletionLevel& level : levels) {
    script += "    " + PosixQuote(level.id) + ")\n" +
              "      commands=" + PosixQuote(WordList(level.commands)) + "\n" +
              "      options=" + PosixQuote(WordList(level.options)) + "\n      ;;\n";
  }
  script += "  esac\n}\n\n" + PosixFunctions(levels);
  return script + Substituted(kBashWalk, WalkValues(levels, " | ", Unquoted));
}

std::string ZshCompletion(const std::vector<CompletionLevel>& levels) {
  auto described = [](const std::vector<OfferedWord>& words) {
    std::vector<std::string> list;
    for (const OfferedWord& offered : words) {
      list.push_back(PosixQuote(offered.word + ":" + offered.description));
    }
    return Joined(list, " ");
  };
  std::string script = "#compdef vy\n" + Heading("zsh");
  script += "# The words a level offers, as \"word:description\".\n_vy_level() {\n  case $1 in\n";
  for (const CompletionLevel& level : levels) {
    script += "    " + PosixQuote(level.id) + ")\n" + "      commands=(" +
              described(level.commands) + ")\n" + "      options=(" + described(level.options) +
              ")\n      ;;\n";
  }
  script += "  esac\n}\n\n" + PosixFunctions(levels);
  return script + Substituted(kZshWalk, WalkValues(levels, " | ", Unquoted));
}

std::string FishCompletion(const std::vector<CompletionLevel>& levels) {
  auto printed = [](const std::vector<OfferedWord>& words) {
    std::vector<std::string> arguments = {"            printf '%s\\t%s\\n'"};
    for (const OfferedWord& offered : words) {
      arguments.push_back(FishQuote(offered.word));
      arguments.push_back(FishQuote(offered.description));
    }
    return Joined(arguments, " ") + "\n";
  };
  std::string script = Heading("fish");
  script += "# The words a level offers where a command may stand.\n";
  script += "function __vy_commands\n    switch $argv[1]\n";
  for (const CompletionLevel& level : levels) {
    script += "        case " + FishQuote(level.id) + "\n" + printed(level.commands);
  }
  script += "    end\nend\n\n# The options of a level.\n";
  script += "function __vy_options\n    switch $argv[1]\n";
  for (const CompletionLevel& level : levels) {
    script += "        case " + FishQuote(level.id) + "\n" + printed(level.options);
  }
  script += "    end\nend\n\n# The level that a command word leads to; none for an argument.\n";
  script += "function __vy_next\n    switch $argv[1]/$argv[2]\n";
  for (const CompletionLevel& level : levels) {
    for (const auto& [word, below] : level.next) {
      script += "        case " + FishQuote(level.id + "/" + word) + "\n" + "            echo " +
                FishQuote(below) + "\n";
    }
  }
  script += "    end\nend\n\n";
  return script + Substituted(kFishWalk, WalkValues(levels, " ", FishQuote));
}

}  // namespace vy::docs
