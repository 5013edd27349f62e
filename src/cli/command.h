#ifndef VY_CLI_COMMAND_H_
#define VY_CLI_COMMAND_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/error.h"

namespace vy::cli {

// What an action receives: the positional arguments of its level, in order
// and unchanged, and the value of each boolean option of its level.
class Context {
 public:
  Context(std::vector<std::string> arguments, std::map<std::string, bool> options)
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

using Action = std::function<Error(const Context&)>;

// One command of the tree. The command-line layer adds the help command and
// the help option by itself; they are not listed here. Every field has a
// default, so designated initializers may leave out the ones not set.
struct Command {
  std::string name = {};
  std::vector<std::string> aliases = {};
  std::string usage = {};                 // one line; may be empty
  std::vector<std::string> options = {};  // boolean options, by name, in order
  std::vector<Command> subcommands = {};  // in the order of the help screens
  Action action = {};                     // may be empty
};

// The top level: the program's name and usage text, the action run when no
// command is named, and the commands in order. Defaults as for Command.
struct Application {
  std::string name = {};
  std::string usage = {};
  Action action = {};
  std::vector<Command> commands = {};
};

}  // namespace vy::cli

#endif  // VY_CLI_COMMAND_H_
