/*
 * Flattens an application's command tree into a list of completion levels, each parent ahead of
 * its children. CompletionLevels lets ListCommands refuse bad rows first, then starts a Walk at
 * the top, which appends one level and recurses into its commands. A help command gets a leaf
 * level built from the commands beside it. The first error ends the walk and is passed up
 * unchanged.
 */
#include "docs/completion_levels.h"

#include <algorithm>

#include "cli/help_screen.h"
#include "cli/level.h"
#include "docs/command_listing.h"

namespace vy::docs {
namespace {

// The ranges are spelled out so that the locale plays no part. "profile-only" passes; "-x" fails
// on its first character alone, as it would read as an option.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name.front() != '-' && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  });
}

std::string Below(const std::string& id, const std::string& name) {
  return id.empty() ? name : id + " " + name;
}

// Each level is filled and checked whole before it is appended, so a refusal adds no half-filled
// level, though those finished earlier stay in the list.
class Walk {
 public:
  explicit Walk(std::vector<CompletionLevel>* levels) : levels_(levels) {}

  // The level `id`, whose commands, options and places these are.
  Error Level(const std::string& id, const std::vector<cli::Command>& commands,
              const std::vector<cli::Option>& options,
              const std::vector<cli::ArgumentPlace>& places) {
    CompletionLevel level{.id = id};
    const std::vector<const cli::Command*> named = cli::WithHelpCommand(commands);
    for (const cli::Command* command : named) {
      if (Error error = CheckNames(command->name, command->aliases); !error.ok()) return error;
      level.commands.push_back({command->name, command->usage});
      const std::string below = Below(id, command->name);
      // An alias shares the id of its command and gets no level of its own: "token" and "t" both
      // lead to "set token".
      level.next.emplace_back(command->name, below);
      for (const std::string& alias : command->aliases) level.next.emplace_back(alias, below);
    }
    if (Error error = AddOptions(options, &level); !error.ok()) return error;
    for (const cli::ArgumentPlace& place : places) {
      if (Error error = CheckNames(place.name, place.words); !error.ok()) return error;
    }
    level.places = places;
    // Copied before the move below empties `level`. A reference into the list would not do either,
    // as the recursion appends to it and may move its elements.
    const CompletionLevel topics = level;
    levels_->push_back(std::move(level));

    for (const cli::Command* command : named) {
      const std::string below = Below(id, command->name);
      Error error = cli::IsHelpCommand(*command)
                        ? HelpLevel(below, topics)
                        : Level(below, command->subcommands, command->options, command->places);
      if (!error.ok()) return error;
    }
    return Error();
  }

 private:
  // The help command's own words: its help option, then one topic among
  // the commands of the level it was named at.
  Error HelpLevel(const std::string& id, const CompletionLevel& named_at) {
    // `next` and `places` stay empty, which makes this level a leaf.
    CompletionLevel level{.id = id, .commands = named_at.commands};
    if (Error error = AddOptions(cli::HelpCommand().options, &level); !error.ok()) {
      return error;
    }
    levels_->push_back(std::move(level));
    return Error();
  }

  // The help screens show "(default: false)" beside a level's own options,
  // which says nothing in a completion menu: those take their summary, and
  // the help option keeps its own text.
  static Error AddOptions(const std::vector<cli::Option>& options, CompletionLevel* level) {
    const std::vector<cli::OptionNames> names = cli::WithHelpOption(options);
    const std::vector<cli::ListedEntry> listing = cli::OptionListing(options);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (Error error = CheckNames(names[i].name, names[i].aliases); !error.ok()) return error;
      // The level's own options come first in both lists, the help option after them: with two
      // options, 0 and 1 take summaries and 2 its listed text.
      const std::string description = i < options.size() ? options[i].summary : listing[i].text;
      std::vector<std::string> all = {names[i].name};
      all.insert(all.end(), names[i].aliases.begin(), names[i].aliases.end());
      for (const std::string& name : all) {
        level->options.push_back({cli::DashedOptionName(name), description});
      }
      if (names[i].name == cli::kHelpOptionName) level->help_option_names = all;
    }
    return Error();
  }

  static Error CheckNames(const std::string& name, const std::vector<std::string>& aliases) {
    std::vector<std::string> all = {name};
    all.insert(all.end(), aliases.begin(), aliases.end());
    for (const std::string& word : all) {
      if (!IsPlainName(word)) {
        return Error::Failure("a shell cannot complete the name \"" + word + "\" as it is");
      }
    }
    return Error();
  }

  std::vector<CompletionLevel>* levels_;
};

}  // namespace

Error CompletionLevels(const cli::Application& application, std::vector<CompletionLevel>* levels) {
  // Cleared ahead of the check, so rows that the listing refuses leave an empty list.
  levels->clear();
  // The walk reads the rows in the tree's own shape; the listing checks them.
  std::vector<ListedCommand> listed;
  if (Error error = ListCommands(application, &listed); !error.ok()) return error;
  return Walk(levels).Level("", application.commands, {}, {});
}

}  // namespace vy::docs
