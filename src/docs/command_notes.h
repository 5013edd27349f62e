#ifndef VY_DOCS_COMMAND_NOTES_H_
#define VY_DOCS_COMMAND_NOTES_H_

#include <string>
#include <utility>
#include <vector>

namespace vy::docs {

// What the manual page says of one command beyond its help screen. The
// texts are plain sentences with two marks: `vy buy` for what the user
// types, and <amount> for a word the user fills in.
struct CommandNote {
  std::string full_name = {};  // below vy: "buy", "get profile", "help"
  std::string arguments = {};  // what follows the options: "<amount> <code>"; may be empty
  std::string text = {};       // what the command does
  // Each of its own options by name, and what it does.
  std::vector<std::pair<std::string, std::string>> options = {};
};

// One note for every command of the table and for the help command, in
// the order of the help screens. The manual page refuses a table that does
// not match them one to one, so the two cannot drift apart.
const std::vector<CommandNote>& CommandNotes();

}  // namespace vy::docs

#endif  // VY_DOCS_COMMAND_NOTES_H_
