#include "docs/completion_scripts.h"

#include <utility>

#include "docs/completion_walks.h"

namespace vy::docs {
namespace {

// The spellings of true that the command line takes for a boolean value.
constexpr char kTrueValues[] = "1 t T TRUE true True";

// A comment that the three scripts share.
constexpr char kOffersComment[] =
    "# What a place of a level offers: the words that may stand there, and for\n"
    "# a code that names a holding, the codes held.\n";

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

// What the marks of the walks stand for in bash and zsh.
std::vector<std::pair<std::string, std::string>> PosixMarks(
    const std::vector<CompletionLevel>& levels) {
  std::vector<std::string> patterns;
  for (const std::string& name : levels.front().help_option_names) {
    // Appended, not prefixed: GCC 12 warns falsely (-Wrestrict) of a
    // literal plus a string here.
    patterns.push_back(std::string("*").append(PosixQuote(" " + name + " ")).append("*"));
  }
  return {{"@TRUE@", Substituted(kTrueValues, {{" ", " | "}})},
          {"@ASKS_HELP@", Joined(patterns, " | ")}};
}

// What they stand for in fish.
std::vector<std::pair<std::string, std::string>> FishMarks(
    const std::vector<CompletionLevel>& levels) {
  std::vector<std::string> names;
  for (const std::string& name : levels.front().help_option_names) names.push_back(FishQuote(name));
  return {{"@TRUE@", kTrueValues}, {"@HELP_NAMES@", Joined(names, " ")}};
}

// "amount/all": a place by its name, and after a "/" the option that drops it.
std::string PlaceSpecification(const cli::ArgumentPlace& place) {
  return place.left_out_by.empty() ? place.name : place.name + "/" + place.left_out_by;
}

// "a b c", for a word list; the names are plain (checked when the levels
// were made), so no word needs quoting inside it.
std::string WordList(const std::vector<OfferedWord>& words) {
  std::vector<std::string> list;
  for (const OfferedWord& offered : words) list.push_back(offered.word);
  return Joined(list, " ");
}

// "('amount/all' 'code')", for a zsh or bash array.
std::string PosixPlaces(const CompletionLevel& level) {
  std::vector<std::string> list;
  for (const cli::ArgumentPlace& place : level.places)
    list.push_back(PosixQuote(PlaceSpecification(place)));
  // Appended, not prefixed, as in PosixMarks.
  return std::string("(").append(Joined(list, " ")).append(")");
}

// What bash and zsh share: where each word leads, what each place offers,
// and the fixed functions.
std::string PosixFunctions(const std::vector<CompletionLevel>& levels) {
  std::string text =
      "# The level that a command word leads to; none for an argument.\n"
      "_vy_next() {\n  next=\n  case $1/$2 in\n";
  for (const CompletionLevel& level : levels) {
    for (const auto& [word, below] : level.next) {
      text += "    " + PosixQuote(level.id + "/" + word) + ") next=" + PosixQuote(below) + " ;;\n";
    }
  }
  text += "  esac\n}\n\n" + std::string(kOffersComment) + "_vy_offers() {\n  case $1 in\n";
  for (const CompletionLevel& level : levels) {
    for (const cli::ArgumentPlace& place : level.places) {
      std::vector<std::string> actions;
      if (!place.words.empty()) {
        std::vector<std::string> words;
        for (const std::string& word : place.words) words.push_back(PosixQuote(word));
        actions.push_back("values=(" + Joined(words, " ") + ")");
      }
      if (place.held_codes) actions.push_back("_vy_held_codes");
      if (actions.empty()) continue;
      text +=
          "    " + PosixQuote(level.id + "/" + place.name) + ") " + Joined(actions, "; ") + " ;;\n";
    }
  }
  text += "  esac\n}\n\n";
  return text + Substituted(kPosixFunctions, PosixMarks(levels));
}

}  // namespace

std::string BashCompletion(const std::vector<CompletionLevel>& levels) {
  std::string script = Heading("bash");
  script +=
      "# The words a level offers: its commands, its options, and the places of\n"
      "# its arguments, each by its name and then any option that drops it, as in\n"
      "# \"amount/all\".\n_vy_level() {\n  case $1 in\n";
  for (const CompletionLevel& level : levels) {
    script += "    " + PosixQuote(level.id) + ")\n" +
              "      commands=" + PosixQuote(WordList(level.commands)) + "\n" +
              "      options=" + PosixQuote(WordList(level.options)) + "\n" +
              "      places=" + PosixPlaces(level) + "\n      ;;\n";
  }
  script += "  esac\n}\n\n" + PosixFunctions(levels);
  return script + kBashWalk;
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
  script +=
      "# The words a level offers, as \"word:description\": its commands, its\n"
      "# options, and the places of its arguments, each by its name and then any\n"
      "# option that drops it, as in \"amount/all\".\n_vy_level() {\n  case $1 in\n";
  for (const CompletionLevel& level : levels) {
    script += "    " + PosixQuote(level.id) + ")\n" + "      commands=(" +
              described(level.commands) + ")\n" + "      options=(" + described(level.options) +
              ")\n" + "      places=" + PosixPlaces(level) + "\n      ;;\n";
  }
  script += "  esac\n}\n\n" + PosixFunctions(levels);
  return script + kZshWalk;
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
  auto listed = [](const std::vector<std::string>& words) {
    std::vector<std::string> arguments = {"            printf '%s\\n'"};
    for (const std::string& word : words) arguments.push_back(FishQuote(word));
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
  script +=
      "    end\nend\n\n# The places of the arguments of a level, each by its name and then any\n"
      "# option that drops it, as in \"amount/all\".\n";
  script += "function __vy_places\n    switch $argv[1]\n";
  for (const CompletionLevel& level : levels) {
    if (level.places.empty()) continue;
    std::vector<std::string> places;
    for (const cli::ArgumentPlace& place : level.places)
      places.push_back(PlaceSpecification(place));
    script += "        case " + FishQuote(level.id) + "\n" + listed(places);
  }
  script += "    end\nend\n\n" + std::string(kOffersComment);
  script += "function __vy_offers\n    switch $argv[1]\n";
  for (const CompletionLevel& level : levels) {
    for (const cli::ArgumentPlace& place : level.places) {
      if (place.words.empty() && !place.held_codes) continue;
      script += "        case " + FishQuote(level.id + "/" + place.name) + "\n";
      if (!place.words.empty()) script += listed(place.words);
      if (place.held_codes) script += "            __vy_held_codes\n";
    }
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
  return script + Substituted(kFishWalk, FishMarks(levels));
}

}  // namespace vy::docs
