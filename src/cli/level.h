#ifndef VY_CLI_LEVEL_H_
#define VY_CLI_LEVEL_H_

#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/help_screen.h"
#include "cli/option_reader.h"

namespace vy::cli {

// A level of the command line is the application or one command. The layer
// gives every level the help option and the help command; this file says
// how they join a level's own options and commands, and what the level's
// help screens show. Everything here is thread-safe.

inline constexpr char kHelpOptionName[] = "help";

// The help command: `help`, alias `h`, with its usage text, its argument and
// its text for the manual page, and no options, subcommands or action of its
// own. The layer recognises it by address.
const Command& HelpCommand();
bool IsHelpCommand(const Command& command);

// The commands that the words of a level may name, in order: `commands`,
// then the help command unless one of them is already named `help`.
std::vector<const Command*> WithHelpCommand(const std::vector<Command>& commands);

// The options of a level, in order: `options`, then the help option.
std::vector<OptionNames> WithHelpOption(const std::vector<Option>& options);

// The COMMANDS listing of a level's help screens: `commands` with the help
// command, each as its names text and usage text.
std::vector<ListedEntry> CommandListing(const std::vector<Command>& commands);

// The OPTIONS listing of a level's help screens: `options` with the help
// option, each as its names text and description.
std::vector<ListedEntry> OptionListing(const std::vector<Option>& options);

// The first command whose name or one of whose aliases is `word`, or null.
const Command* FindCommand(const std::vector<const Command*>& commands, std::string_view word);

// The application screen, listing the commands with the help command and
// the help option.
std::string ApplicationScreen(const Application& application);

// The screen of `command`, shown under `full_name`: with `as_group` the
// command-group layout, listing its subcommands and the help command, else
// the command layout. Either lists its options and the help option.
std::string CommandScreen(const Command& command, const std::string& full_name, bool as_group);

// The screen that help about `command` shows: the command-group layout when
// it has subcommands of its own, else the command layout.
std::string TopicScreen(const Command& command, const std::string& full_name);

}  // namespace vy::cli

#endif  // VY_CLI_LEVEL_H_
