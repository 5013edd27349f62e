#ifndef VY_DOCS_COMMAND_NOTES_H_
#define VY_DOCS_COMMAND_NOTES_H_

#include <string>
#include <vector>

#include "base/error.h"
#include "cli/command.h"

namespace vy::docs {

// What the docs say of one of a command's options.
struct OptionNote {
  std::string name = {};     // "set"
  std::string summary = {};  // what the completions show beside it: "sell the whole holding"
  std::string text = {};     // what the manual page says of it, in sentences
};

// One place among a command's arguments, and what the completions offer
// there. A number or free text offers nothing.
struct ArgumentPlace {
  std::string name = {};                // as the arguments show it, without "<>": "code"
  std::vector<std::string> words = {};  // the words that may stand there
  bool held_codes = false;              // offers the codes held in the wallet file too
  std::string left_out_by = {};         // an option of the command that, set, drops the place
};

// What the docs say of one command beyond its help screen: the manual
// page's texts, and for the completions the places of its arguments. The
// texts are plain sentences with two marks: `vy buy` for what the user
// types, and <amount> for a word the user fills in.
struct CommandNote {
  std::string full_name = {};  // below vy: "buy", "get profile", "help"
  std::string arguments = {};  // what follows the options: "<amount> <code>"; may be empty
  // For a command that runs an action, each <word> of `arguments` in order.
  std::vector<ArgumentPlace> places = {};
  std::string text = {};                 // what the command does
  std::vector<OptionNote> options = {};  // each of its own options
};

// One note for every command of the table and for the help command, in
// the order of the help screens.
const std::vector<CommandNote>& CommandNotes();

// A command of the table, with its note.
struct NotedCommand {
  std::string full_name;
  const cli::Command* command;
  const CommandNote* note;
};

// Every command of `application` with its note, in the order of the help
// screens, depth first, and the help command last. So that the notes
// cannot drift from the table, fails, naming it, when a command or option
// has no note, a note names none, an option's note lacks its summary, or
// the places of a command do not match its arguments one to one (a command
// that runs nothing has none) or are dropped by an option it does not have.
Error MatchNotes(const cli::Application& application, const std::vector<CommandNote>& notes,
                 std::vector<NotedCommand>* noted);

}  // namespace vy::docs

#endif  // VY_DOCS_COMMAND_NOTES_H_
