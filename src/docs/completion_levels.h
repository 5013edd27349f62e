#ifndef VY_DOCS_COMPLETION_LEVELS_H_
#define VY_DOCS_COMPLETION_LEVELS_H_

#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "cli/command.h"

namespace vy::docs {

// A word a shell may offer, with what it does.
struct OfferedWord {
  std::string word;
  std::string description;
};

// One level that the words of a command line can reach, as a completion
// walks them: from the top, each command word leads one level down, and
// the options before it belong to the level it leaves.
struct CompletionLevel {
  // The canonical names down to this level, joined by spaces: "" for the
  // top, "get profile", and "get help" for the help command named at `get`.
  std::string id = {};
  // What may stand where a command word may: the level's commands with the
  // help command; for a help command's level, the topics it takes.
  std::vector<OfferedWord> commands = {};
  // The option words, "--set" and "-h", in the order of the help screens,
  // each described by its summary.
  std::vector<OfferedWord> options = {};
  // The places of the arguments, for a level that runs an action and takes
  // any: its first positional word offers the first place in place of the
  // commands, as the help command there is rarely what the user is after.
  std::vector<cli::ArgumentPlace> places = {};
  // Each command name or alias that leads down, and the id it leads to. A
  // help command's level leads nowhere: its first word is the topic.
  std::vector<std::pair<std::string, std::string>> next = {};
  // The option names that ask for help here ("help", "h"): after one of
  // them the first positional word is a topic, and the walk ends there.
  std::vector<std::string> help_option_names = {};
};

// Every level of the application's tree, the top first, with the
// summaries of its options and its places. Fails as ListCommands does, and
// refuses a name or word that a shell word list could not carry as it is
// (anything but ASCII letters, digits, "-" and "_"), naming it.
Error CompletionLevels(const cli::Application& application, std::vector<CompletionLevel>* levels);

}  // namespace vy::docs

#endif  // VY_DOCS_COMPLETION_LEVELS_H_
