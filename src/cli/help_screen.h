#ifndef VY_CLI_HELP_SCREEN_H_
#define VY_CLI_HELP_SCREEN_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vy::cli {

// One line of a COMMANDS or OPTIONS listing: the names text, and the usage
// text or option description shown in the aligned column after it.
struct ListedEntry {
  std::string names;
  std::string text;
};

// What a help screen shows. The layout decides which parts appear.
struct ScreenContent {
  // The program's name, then the names of the commands down to the one
  // shown, joined by spaces ("vy", "vy set token").
  std::string full_name;
  std::string usage;  // may be empty: the name line is then the full name alone
  // What the usage line says about positional arguments.
  std::string arguments = "[arguments...]";
  std::vector<ListedEntry> commands;
  std::vector<ListedEntry> options;
};

enum class Layout {
  kApplication,   // the top level: its commands and its global options
  kCommand,       // a command shown without subcommands: its options only
  kCommandGroup,  // a command shown with subcommands and options
};

// The whole screen, every line ending in "\n".
std::string RenderScreen(Layout layout, const ScreenContent& content);

// The listing lines: three spaces and the names text, padded with spaces to
// one column for all entries (the longest "   " + names, plus 2 characters),
// then the text. An entry with an empty text keeps its padding. Widths count
// characters, not bytes, of UTF-8 text.
std::string AlignedListing(const std::vector<ListedEntry>& entries);

// A command's names: "buy, b".
std::string CommandNamesText(std::string_view name, const std::vector<std::string>& aliases);
// An option's name as it is typed: with one dash when it is one character
// long, and two otherwise ("-h", "--help"). Characters, not bytes, of UTF-8
// text count.
std::string DashedOptionName(std::string_view name);
// An option's names, each dashed as above: "--help, -h".
std::string OptionNamesText(std::string_view name, const std::vector<std::string>& aliases);
// The usage text followed by " (default: <value>)" when the default is
// shown, without leading or trailing spaces: "(default: false)".
std::string OptionDescription(std::string_view usage,
                              const std::optional<std::string>& default_value);

}  // namespace vy::cli

#endif  // VY_CLI_HELP_SCREEN_H_
