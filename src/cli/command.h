#ifndef VY_CLI_COMMAND_H_
#define VY_CLI_COMMAND_H_

#include <map>
#include <string>
#include <vector>

#include "base/error.h"

namespace vy::cli {

// What an action receives of the command line: the positional arguments of
// its level, in order and unchanged, and the value of each boolean option
// of its level.
class Invocation {
 public:
  Invocation(std::vector<std::string> arguments, std::map<std::string, bool> options)
      : arguments_(std::move(arguments)), options_(std::move(options)) {}

  const std::vector<std::string>& Arguments() const { return arguments_; }
  // False for an option that the command line did not set or that the
  // level does not have.
  bool Option(const std::string& name) const {
    auto found = options_.find(name);
    return found != options_.end() && found->second;
  }

 private:
  std::vector<std::string> arguments_;
  std::map<std::string, bool> options_;
};

// The state of one run that a program's actions work on: its files, its
// clock, what it loaded at start. The layer never looks inside; it hands
// the session that Run() is given to the action it runs, and each program
// derives its own.
class Session {
 public:
  virtual ~Session() = default;
};

// What a command runs: a plain function, so that the tree holds no state
// of its own and anything can read it, the docs as well as the dispatch.
using Action = Error (*)(Session& session, const Invocation& invocation);

// One boolean option of a command, and what the docs say of it.
struct Option {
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

// One command of the tree: the one row that the dispatch, the help screens,
// the manual page and the completions all read. The command-line layer adds
// the help command and the help option by itself; they are not listed here.
// Every field has a default, so designated initializers may leave out the
// ones not set. The manual page's texts are plain sentences with two marks:
// `vy buy` for what the user types, and <amount> for a word the user fills in.
struct Command {
  std::string name = {};
  std::vector<std::string> aliases = {};
  std::string usage = {};  // one line; may be empty
  // What follows the options, as the manual page shows it: "<amount> <code>";
  // may be empty.
  std::string arguments = {};
  // For a command that runs an action, each <word> of `arguments` in order.
  std::vector<ArgumentPlace> places = {};
  std::string text = {};                  // what the manual page says the command does
  std::vector<Option> options = {};       // boolean options, in order
  std::vector<Command> subcommands = {};  // in the order of the help screens
  Action action = nullptr;                // may be absent
};

// The top level: the program's name and usage text, the action run when no
// command is named, and the commands in order. Defaults as for Command.
struct Application {
  std::string name = {};
  std::string usage = {};
  Action action = nullptr;
  std::vector<Command> commands = {};
};

}  // namespace vy::cli

#endif  // VY_CLI_COMMAND_H_
