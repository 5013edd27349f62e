#ifndef VY_DOCS_COMMAND_LISTING_H_
#define VY_DOCS_COMMAND_LISTING_H_

#include <string>
#include <vector>

#include "base/error.h"
#include "cli/command.h"

namespace vy::docs {

// A command of the table under its full name below vy: "buy", "get profile",
// "help".
struct ListedCommand {
  std::string full_name;
  const cli::Command* command;
};

// Every command of `application` in the order of the help screens, depth
// first, and the help command last, each checked by CheckCommand. Fails
// with the first command that does not pass. The listed commands point into
// `application`, which must outlive them.
Error ListCommands(const cli::Application& application, std::vector<ListedCommand>* listed);

// What the docs read from a row that its types cannot ensure, so that a row
// edited badly fails the build, naming it: a text for the manual page; a
// summary and a text for each option; places that match the arguments one
// to one and in order, for the completions offer each by its position (a
// command that runs nothing has none); and only options of the command
// dropping a place.
Error CheckCommand(const std::string& full_name, const cli::Command& command);

}  // namespace vy::docs

#endif  // VY_DOCS_COMMAND_LISTING_H_
