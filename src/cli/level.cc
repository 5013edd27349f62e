/*
 * Adds the built-in help command and help option to what a level declares, and builds the level's
 * help screens from the result. WithHelpCommand and WithHelpOption make the combined lists, the
 * listing functions turn them into names and texts, and the screen functions fill a ScreenContent
 * for RenderScreen. FindCommand looks a word up in a combined command list.
 */
#include "cli/level.h"

#include <algorithm>
#include <optional>

#include "cli/help_screen.h"

namespace vy::cli {
namespace {

constexpr char kHelpOptionUsage[] = "show help";

// What the usage line of a screen says about the arguments: as the manual
// page shows them, without its marks around the words the user fills in.
std::string UnmarkedArguments(const std::string& arguments) {
  std::string unmarked;
  for (const char c : arguments) {
    if (c != '<' && c != '>') unmarked += c;
  }
  return unmarked;
}

}  // namespace

const Command& HelpCommand() {
  // Built once, on the first call, and never deleted, so the address that IsHelpCommand compares
  // stays valid until the program ends. A copy of this command is not recognised.
  static const Command* const help_command =
      new Command{.name = "help",
                  .aliases = {"h"},
                  .usage = "Shows a list of commands or help for one command",
                  .arguments = "[<command>]",
                  .text =
                      "Every command has its own help too: `vy get help`, `vy buy --help`, "
                      "`vy set name h`."};
  return *help_command;
}

bool IsHelpCommand(const Command& command) { return &command == &HelpCommand(); }

std::vector<const Command*> WithHelpCommand(const std::vector<Command>& commands) {
  std::vector<const Command*> result;
  // The result points into `commands`, which must outlive it and must not be resized meanwhile.
  for (const Command& command : commands) result.push_back(&command);
  // Only names count here. A command that merely has the alias "help" does not keep the help
  // command out, but it comes earlier in the list, so FindCommand returns it for that word.
  const bool has_own_help = std::any_of(commands.begin(), commands.end(), [](const Command& c) {
    return c.name == HelpCommand().name;
  });
  if (!has_own_help) result.push_back(&HelpCommand());
  return result;
}

std::vector<OptionNames> WithHelpOption(const std::vector<Option>& options) {
  std::vector<OptionNames> result;
  for (const Option& option : options) result.push_back({option.name, {}});
  result.push_back({kHelpOptionName, {"h"}});
  return result;
}

std::vector<ListedEntry> CommandListing(const std::vector<Command>& commands) {
  std::vector<ListedEntry> listing;
  for (const Command* command : WithHelpCommand(commands)) {
    listing.push_back({CommandNamesText(command->name, command->aliases), command->usage});
  }
  return listing;
}

// The program's own options have no usage text and show their default; the
// help option shows its usage text alone.
std::vector<ListedEntry> OptionListing(const std::vector<Option>& options) {
  std::vector<ListedEntry> listing;
  for (const Option& option : options) {
    listing.push_back({OptionNamesText(option.name, {}), OptionDescription("", "false")});
  }
  // Taking the names from WithHelpOption keeps the listing in step with the options a level has.
  // The copy outlives the temporary list.
  const OptionNames help = WithHelpOption({}).back();
  listing.push_back(
      {OptionNamesText(help.name, help.aliases), OptionDescription(kHelpOptionUsage, {})});
  return listing;
}

const Command* FindCommand(const std::vector<const Command*>& commands, std::string_view word) {
  // Checks one command's name and aliases before moving on, so an earlier alias wins over a later
  // name. The match is exact, including case.
  for (const Command* command : commands) {
    if (command->name == word) return command;
    for (const std::string& alias : command->aliases) {
      if (alias == word) return command;
    }
  }
  return nullptr;
}

std::string ApplicationScreen(const Application& application) {
  ScreenContent content;
  content.full_name = application.name;
  content.usage = application.usage;
  content.commands = CommandListing(application.commands);
  content.options = OptionListing({});
  return RenderScreen(Layout::kApplication, content);
}

std::string CommandScreen(const Command& command, const std::string& full_name, bool as_group) {
  ScreenContent content;
  content.full_name = full_name;
  content.usage = command.usage;
  // Other commands keep the default "[arguments...]". For help, "[<command>]" becomes "[command]".
  if (IsHelpCommand(command)) content.arguments = UnmarkedArguments(command.arguments);
  if (as_group) content.commands = CommandListing(command.subcommands);
  content.options = OptionListing(command.options);
  return RenderScreen(as_group ? Layout::kCommandGroup : Layout::kCommand, content);
}

std::string TopicScreen(const Command& command, const std::string& full_name) {
  return CommandScreen(command, full_name, /*as_group=*/!command.subcommands.empty());
}

}  // namespace vy::cli
