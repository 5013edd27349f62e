#ifndef VY_TESTS_SUPPORT_HELP_SCREENS_H_
#define VY_TESTS_SUPPORT_HELP_SCREENS_H_

// The help screens that the command-line layer must print for an
// application shaped like vy's (vy_shaped_application.h), and that vy
// prints, byte for byte: golden texts, which the shell tests read too.

#include <string>

#include "tests/support/golden_texts.h"

namespace vy::test_support {

// What `vy <command> --help` prints: `command` is the path below vy ("buy",
// "get profile"), empty for vy's own screen. From tests/golden/, where
// help_screen.txt is vy's own and help_screen_get_profile.txt that of
// `get profile`.
inline std::string HelpScreen(const std::string& command = "") {
  std::string name = "help_screen";
  if (!command.empty()) name += "_" + command;
  for (char& letter : name) {
    if (letter == ' ') letter = '_';
  }
  return GoldenText(name + ".txt");
}

// A command's screen after a usage error inside it. The command line gave
// the command its help subcommand as it descended into it, so a command
// without subcommands of its own shows as a group that lists the help
// command alone; a group's screen stays as it was.
inline std::string AfterUsageError(const std::string& screen) {
  if (screen.find("\nCOMMANDS:\n") != std::string::npos) return screen;
  std::string group = screen;
  group.insert(group.find(" [command options]"), " command");
  group.insert(group.find("\nOPTIONS:\n") + 1,
               "COMMANDS:\n   help, h  Shows a list of commands or help for one command\n\n");
  return group;
}

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_HELP_SCREENS_H_
