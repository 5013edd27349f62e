/*
 * Turns the tree of commands into one flat list and checks each entry before handing the list
 * over. ListCommands gathers the entries in a local vector and runs CheckCommand on them in list
 * order, so the first bad row decides the error. CheckCommand looks at the command's text, then
 * its options, then its places. The caller's vector is assigned only after the whole list has
 * passed, so a failure leaves it as it was.
 */
#include "docs/command_listing.h"

#include <algorithm>

#include "cli/level.h"

namespace vy::docs {
namespace {

// Each command's help command is left to the one at the top.
void Flatten(const std::vector<cli::Command>& commands, const std::string& parent,
             std::vector<ListedCommand>* listed) {
  for (const cli::Command& command : commands) {
    const std::string full_name = parent.empty() ? command.name : parent + " " + command.name;
    // The pointer is to the element inside the application's own vector, so it stays good when
    // `listed` grows and moves its entries.
    listed->push_back({full_name, &command});
    Flatten(command.subcommands, full_name, listed);
  }
}

// "amount" and "code" of "<amount> <code>".
std::vector<std::string> ArgumentNames(const std::string& arguments) {
  std::vector<std::string> names;
  // For "<amount> <code>" the first pass finds 0 and 7 and takes 6 characters from 1, "amount";
  // the next finds 9 and 14 and takes "code". A '<' that is never closed ends the search.
  for (std::size_t open = arguments.find('<'); open != std::string::npos;
       open = arguments.find('<', open + 1)) {
    const std::size_t close = arguments.find('>', open);
    if (close == std::string::npos) break;
    names.push_back(arguments.substr(open + 1, close - open - 1));
  }
  return names;
}

bool HasOption(const cli::Command& command, const std::string& name) {
  return std::any_of(command.options.begin(), command.options.end(),
                     [&name](const cli::Option& option) { return option.name == name; });
}

Error CheckOptions(const std::string& full_name, const cli::Command& command) {
  for (const cli::Option& option : command.options) {
    if (option.summary.empty()) {
      return Error::Failure("no summary of the option " + option.name + " of " + full_name);
    }
    if (option.text.empty()) {
      return Error::Failure("no text of the option " + option.name + " of " + full_name);
    }
  }
  return Error();
}

Error CheckPlaces(const std::string& full_name, const cli::Command& command) {
  std::vector<std::string> places;
  for (const cli::ArgumentPlace& place : command.places) places.push_back(place.name);
  if (!command.action && !places.empty()) {
    return Error::Failure("the command " + full_name + " names the place " + places.front() +
                          ", but " + full_name + " runs nothing");
  }
  // Without an action the arguments count as none, so text shown after such a command does not
  // call for places.
  const std::vector<std::string> arguments =
      command.action ? ArgumentNames(command.arguments) : std::vector<std::string>();
  for (const std::string& place : places) {
    if (std::find(arguments.begin(), arguments.end(), place) == arguments.end()) {
      return Error::Failure("the command " + full_name + " names the place " + place +
                            ", which its arguments do not have");
    }
  }
  for (const std::string& argument : arguments) {
    if (std::find(places.begin(), places.end(), argument) == places.end()) {
      return Error::Failure("no place for the argument <" + argument + "> of " + full_name);
    }
  }
  // Both lists hold the same names by now, so what is left to differ is order or repetition:
  // amount, code, code against amount, code is refused here.
  if (places != arguments) {
    return Error::Failure("the command " + full_name + " gives its places in another order than " +
                          command.arguments);
  }
  for (const cli::ArgumentPlace& place : command.places) {
    if (!place.left_out_by.empty() && !HasOption(command, place.left_out_by)) {
      return Error::Failure("the command " + full_name + " drops a place by the option " +
                            place.left_out_by + ", which it does not have");
    }
  }
  return Error();
}

}  // namespace

Error ListCommands(const cli::Application& application, std::vector<ListedCommand>* listed) {
  std::vector<ListedCommand> commands;
  Flatten(application.commands, "", &commands);
  // The address is kept after this call returns, so HelpCommand has to refer to an object that
  // lives on.
  commands.push_back({cli::HelpCommand().name, &cli::HelpCommand()});
  for (const ListedCommand& entry : commands) {
    if (Error error = CheckCommand(entry.full_name, *entry.command); !error.ok()) return error;
  }
  *listed = std::move(commands);
  return Error();
}

Error CheckCommand(const std::string& full_name, const cli::Command& command) {
  if (command.text.empty()) {
    return Error::Failure("the command " + full_name + " has no text for the manual page");
  }
  if (Error error = CheckOptions(full_name, command); !error.ok()) return error;
  return CheckPlaces(full_name, command);
}

}  // namespace vy::docs
