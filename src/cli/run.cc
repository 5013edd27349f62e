#include "cli/run.h"

#include <cstddef>
#include <span>

#include "base/quote.h"
#include "cli/level.h"
#include "cli/option_reader.h"

namespace vy::cli {
namespace {

// One level that the command line has descended into.
struct Step {
  const Command* command;  // null for the top level
  std::span<const std::string> words;
};

// Walks the command line one level at a time. The levels entered are kept
// in a list rather than on the call stack, so that a command line of any
// length (say, "help" repeated a million times) cannot exhaust the stack,
// and full names are only put together for the one screen that is shown.
class Dispatch {
 public:
  Dispatch(const Application& application, Session& session, const Output& standard_output)
      : application_(application), session_(session), standard_output_(standard_output) {}

  Outcome Run(std::span<const std::string> words) {
    path_.push_back({nullptr, words});
    while (true) {
      const Step step = path_.back();
      const std::size_t level = path_.size() - 1;
      const ReadOptionsResult read = ReadOptions(
          WithHelpOption(step.command ? step.command->options : std::vector<Option>()), step.words);
      if (!read.error.ok()) return UsageError(read.error);
      const std::span<const std::string> positionals = step.words.subspan(read.first_positional);
      const bool at_help_command = step.command != nullptr && IsHelpCommand(*step.command);

      if (read.values.at(kHelpOptionName)) {
        // The help option given to the help command asks what the help
        // command itself would answer, but through the option's channel.
        return AnswerHelp(at_help_command ? level - 1 : level, positionals,
                          Outcome::Ending::kFailure);
      }
      if (!positionals.empty()) {
        if (const Command* next = FindCommand(CommandsOf(level), positionals.front())) {
          path_.push_back({next, positionals.subspan(1)});
          continue;
        }
      }
      if (at_help_command) {
        return AnswerHelp(level - 1, positionals, Outcome::Ending::kUnknownHelpTopic);
      }
      const Action action = step.command ? step.command->action : application_.action;
      // A level with nothing to run answers as its help command would.
      if (action == nullptr) {
        return AnswerHelp(level, positionals, Outcome::Ending::kUnknownHelpTopic);
      }
      const Error error = action(
          session_, Invocation(std::vector<std::string>(positionals.begin(), positionals.end()),
                               read.values));
      if (!error.ok()) return {Outcome::Ending::kFailure, error};
      return {};
    }
  }

 private:
  std::vector<const Command*> CommandsOf(std::size_t level) const {
    const Command* command = path_[level].command;
    return WithHelpCommand(command ? command->subcommands : application_.commands);
  }

  std::string FullName(std::size_t level) const {
    std::string name = application_.name;
    for (std::size_t index = 1; index <= level; ++index) name += " " + path_[index].command->name;
    return name;
  }

  // The screen of a level: the application screen at the top, else what
  // help about the command shows.
  std::string ScreenOf(std::size_t level) const {
    if (level == 0) return ApplicationScreen(application_);
    return TopicScreen(*path_[level].command, FullName(level));
  }

  // Help for `level`, or for the command that the first positional argument
  // names there. An empty word names no topic at all.
  Outcome AnswerHelp(std::size_t level, std::span<const std::string> positionals,
                     Outcome::Ending unknown_topic_ending) {
    if (positionals.empty() || positionals.front().empty()) {
      standard_output_(ScreenOf(level));
      return {};
    }
    const std::string& topic = positionals.front();
    const Command* command = FindCommand(CommandsOf(level), topic);
    if (command == nullptr) {
      return {unknown_topic_ending,
              Error::Failure("No help topic for " + Abridged(topic, "'", "'"))};
    }
    standard_output_(TopicScreen(*command, FullName(level) + " " + command->name));
    return {};
  }

  // A command that has been descended into carries the help command, so its
  // screen here always lists commands.
  Outcome UsageError(const Error& error) {
    const std::size_t level = path_.size() - 1;
    const std::string screen =
        level == 0 ? ApplicationScreen(application_)
                   : CommandScreen(*path_[level].command, FullName(level), /*as_group=*/true);
    standard_output_("Incorrect Usage: " + error.text() + "\n\n" + screen);
    return {Outcome::Ending::kFailure, error};
  }

  const Application& application_;
  Session& session_;
  const Output& standard_output_;
  std::vector<Step> path_;
};

}  // namespace

Outcome Run(const Application& application, Session& session,
            const std::vector<std::string>& arguments, const Output& standard_output) {
  std::span<const std::string> words(arguments);
  if (!words.empty()) words = words.subspan(1);
  return Dispatch(application, session, standard_output).Run(words);
}

}  // namespace vy::cli
