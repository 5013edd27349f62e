/*
 * Turns content that the caller has gathered into the text of a help screen. RenderScreen writes
 * the sections in a fixed order and passes the command and option entries to AlignedListing, which
 * lines up their second column. The remaining public functions prepare the names and descriptions
 * that go into such entries. No state is kept between calls.
 */
#include "cli/help_screen.h"

#include <algorithm>
#include <cstddef>

namespace vy::cli {
namespace {

constexpr std::string_view kIndent = "   ";
// The space kept between the widest names text and the column after it.
constexpr std::size_t kColumnGap = 2;

// Continuation bytes of UTF-8 do not start a character of their own.
std::size_t CharacterCount(std::string_view text) {
  // The top two bits of a continuation byte are 10, so "é" (C3 A9) counts once. This counts code
  // points: a combining accent adds one, and a double-width character is still one.
  return std::count_if(text.begin(), text.end(),
                       [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; });
}

std::string NameLine(const ScreenContent& content) {
  std::string line = std::string(kIndent) + content.full_name;
  if (!content.usage.empty()) line += " - " + content.usage;
  return line + "\n";
}

std::string JoinNames(std::string_view name, const std::vector<std::string>& aliases,
                      bool as_options) {
  std::string text;
  const auto append = [&](std::string_view one) {
    // Tests the text built so far, so the first name gets no comma before it.
    if (!text.empty()) text += ", ";
    text += as_options ? DashedOptionName(one) : std::string(one);
  };
  append(name);
  for (const std::string& alias : aliases) append(alias);
  return text;
}

}  // namespace

std::string RenderScreen(Layout layout, const ScreenContent& content) {
  // The indent at the end opens the usage line, which the switch and the arguments complete.
  std::string screen = "NAME:\n" + NameLine(content) + "\nUSAGE:\n" + std::string(kIndent);
  switch (layout) {
    case Layout::kApplication:
      screen += content.full_name + " [global options] command [command options] ";
      break;
    case Layout::kCommand:
      screen += content.full_name + " [command options] ";
      break;
    case Layout::kCommandGroup:
      screen += content.full_name + " command [command options] ";
      break;
  }
  screen += content.arguments + "\n\n";
  if (layout != Layout::kCommand) {
    screen += "COMMANDS:\n" + AlignedListing(content.commands) + "\n";
  }
  screen += layout == Layout::kApplication ? "GLOBAL OPTIONS:\n" : "OPTIONS:\n";
  screen += AlignedListing(content.options);
  return screen;
}

std::string AlignedListing(const std::vector<ListedEntry>& entries) {
  std::size_t widest = 0;
  for (const ListedEntry& entry : entries) widest = std::max(widest, CharacterCount(entry.names));
  // With "sell, s" as the widest names text this is 3 + 7 + 2 = 12, so "get" is followed by 6
  // spaces.
  const std::size_t column = kIndent.size() + widest + kColumnGap;
  std::string listing;
  for (const ListedEntry& entry : entries) {
    listing += kIndent;
    listing += entry.names;
    // Cannot wrap below zero: no entry is wider than the widest, so at least the gap remains.
    listing.append(column - kIndent.size() - CharacterCount(entry.names), ' ');
    listing += entry.text;
    listing += '\n';
  }
  return listing;
}

std::string DashedOptionName(std::string_view name) {
  // An empty name counts 0 characters and gets two dashes.
  return (CharacterCount(name) == 1 ? "-" : "--") + std::string(name);
}

std::string CommandNamesText(std::string_view name, const std::vector<std::string>& aliases) {
  return JoinNames(name, aliases, /*as_options=*/false);
}

std::string OptionNamesText(std::string_view name, const std::vector<std::string>& aliases) {
  return JoinNames(name, aliases, /*as_options=*/true);
}

std::string OptionDescription(std::string_view usage,
                              const std::optional<std::string>& default_value) {
  std::string description(usage);
  if (default_value) description += " (default: " + *default_value + ")";
  const std::size_t first = description.find_first_not_of(' ');
  // Past this check a character other than a space exists, so the search from the end finds one
  // too.
  if (first == std::string::npos) return "";
  return description.substr(first, description.find_last_not_of(' ') - first + 1);
}

}  // namespace vy::cli
