// Every help screen of the built binary, compared byte for byte, on request
// and after a usage error.

#include "tests/support/help_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/vy_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

struct ScreenCase {
  std::vector<std::string> arguments;
  std::string screen;
};

// Every level of the command tree, and its screen on request.
const std::vector<ScreenCase>& Levels() {
  static const std::vector<ScreenCase> levels = {
      {{}, HelpScreen()},
      {{"get"}, HelpScreen("get")},
      {{"set"}, HelpScreen("set")},
      {{"buy"}, HelpScreen("buy")},
      {{"sell"}, HelpScreen("sell")},
      {{"reset"}, HelpScreen("reset")},
      {{"get", "profile"}, HelpScreen("get profile")},
      {{"get", "wallet"}, HelpScreen("get wallet")},
      {{"set", "token"}, HelpScreen("set token")},
      {{"set", "currency"}, HelpScreen("set currency")},
      {{"set", "name"}, HelpScreen("set name")},
      {{"help"}, HelpScreen("help")},
  };
  return levels;
}

TEST(HelpScreensTest, EveryScreenOnRequestMatchesByteForByte) {
  std::vector<ExpectedRun> runs;
  for (const ScreenCase& level : Levels()) {
    if (level.screen == HelpScreen("help")) continue;  // asked for below
    std::vector<std::string> arguments = level.arguments;
    arguments.push_back("--help");
    runs.push_back({arguments, level.screen, "", 0});
  }
  runs.push_back({{"help", "help"}, HelpScreen("help"), "", 0});
  runs.push_back({{"help", "--help", "help"}, HelpScreen("help"), "", 0});
  // The help command of a command is named after the command.
  runs.push_back({{"get", "help", "help"},
                  "NAME:\n"
                  "   vy get help - Shows a list of commands or help for one command\n"
                  "\n"
                  "USAGE:\n"
                  "   vy get help [command options] [command]\n"
                  "\n"
                  "OPTIONS:\n"
                  "   --help, -h  show help\n",
                  "",
                  0});
  ExpectRuns(runs);
}

TEST(HelpScreensTest, UsageErrorShowsTheLevelWithItsHelpSubcommand) {
  std::vector<ExpectedRun> runs;
  for (const ScreenCase& level : Levels()) {
    std::vector<std::string> arguments = level.arguments;
    arguments.push_back("--nope");
    runs.push_back({arguments,
                    "Incorrect Usage: flag provided but not defined: -nope\n\n" +
                        AfterUsageError(level.screen),
                    "panic: flag provided but not defined: -nope\n", 2});
  }
  ExpectRuns(runs);
}

// Guards the derivation that the cases here and elsewhere use against
// drifting from the screens written out: a command with options and a
// usage text, one without either, and the help command's, whose
// arguments differ.
TEST(HelpScreensTest, DerivedUsageErrorScreenHasTheShapeShownForBuy) {
  EXPECT_EQ(AfterUsageError(HelpScreen("buy")), R"(NAME:
   vy buy - buy a crypto currency

USAGE:
   vy buy command [command options] [arguments...]

COMMANDS:
   help, h  Shows a list of commands or help for one command

OPTIONS:
   --set       (default: false)
   --help, -h  show help
)");
  EXPECT_EQ(AfterUsageError(HelpScreen("get profile")), R"(NAME:
   vy get profile

USAGE:
   vy get profile command [command options] [arguments...]

COMMANDS:
   help, h  Shows a list of commands or help for one command

OPTIONS:
   --help, -h  show help
)");
  EXPECT_EQ(AfterUsageError(HelpScreen("help")), R"(NAME:
   vy help - Shows a list of commands or help for one command

USAGE:
   vy help command [command options] [command]

COMMANDS:
   help, h  Shows a list of commands or help for one command

OPTIONS:
   --help, -h  show help
)");
  EXPECT_EQ(AfterUsageError(HelpScreen("get")), HelpScreen("get"));
}

}  // namespace
}  // namespace vy::e2e
