// Every help screen of the built binary, compared byte for byte, on request
// and after a usage error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/test_screens.h"
#include "harness.h"

namespace vy::e2e {

using namespace cli::testing;

namespace {

struct ScreenCase {
  std::vector<std::string> arguments;
  std::string screen;
};

std::string CommandLine(const std::vector<std::string>& arguments) {
  std::string text = "vy";
  for (const std::string& argument : arguments) text += " '" + argument + "'";
  return text;
}

// A command without subcommands of its own, after a usage error inside it,
// has been given the help subcommand: its screen turns into a command group
// that lists the help command alone.
std::string AsGroupAfterUsageError(const std::string& command_screen) {
  std::string screen = command_screen;
  const std::string usage_tail = " [command options] [arguments...]\n";
  const std::size_t usage = screen.find(usage_tail);
  if (usage == std::string::npos) return "usage line not found in:\n" + command_screen;
  screen.replace(usage, usage_tail.size(), " command" + usage_tail);
  const std::size_t options = screen.find("\nOPTIONS:\n");
  screen.insert(options + 1,
                "COMMANDS:\n   help, h  Shows a list of commands or help for one command\n\n");
  return screen;
}

TEST(HelpScreensTest, EveryScreenOnRequestMatchesByteForByte) {
  const ScreenCase cases[] = {
      {{"--help"}, kApplicationScreen},
      {{"get", "--help"}, kGetScreen},
      {{"set", "--help"}, kSetScreen},
      {{"buy", "--help"}, kBuyScreen},
      {{"sell", "--help"}, kSellScreen},
      {{"reset", "--help"}, kResetScreen},
      {{"get", "profile", "--help"}, kGetProfileScreen},
      {{"get", "wallet", "--help"}, kGetWalletScreen},
      {{"set", "token", "--help"}, kSetTokenScreen},
      {{"set", "currency", "--help"}, kSetCurrencyScreen},
      {{"set", "name", "--help"}, kSetNameScreen},
      {{"help", "help"}, kHelpScreen},
      {{"help", "--help", "help"}, kHelpScreen},
      // The help command of a command is named after the command.
      {{"get", "help", "help"},
       "NAME:\n"
       "   vy get help - Shows a list of commands or help for one command\n"
       "\n"
       "USAGE:\n"
       "   vy get help [command options] [command]\n"
       "\n"
       "OPTIONS:\n"
       "   --help, -h  show help\n"},
  };
  TemporaryHome home;
  for (const ScreenCase& row : cases) {
    SCOPED_TRACE(CommandLine(row.arguments));
    const e2e::RunResult run = RunVy(home, row.arguments);
    EXPECT_EQ(run.standard_output, row.screen);
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(run.exit_status, 0);
  }
}

TEST(HelpScreensTest, UsageErrorShowsTheLevelWithItsHelpSubcommand) {
  const ScreenCase cases[] = {
      {{}, kApplicationScreen},
      {{"get"}, kGetScreen},
      {{"set"}, kSetScreen},
      {{"buy"}, kBuyAfterUsageErrorScreen},
      {{"sell"}, AsGroupAfterUsageError(kSellScreen)},
      {{"reset"}, AsGroupAfterUsageError(kResetScreen)},
      {{"get", "profile"}, kGetProfileAfterUsageErrorScreen},
      {{"get", "wallet"}, AsGroupAfterUsageError(kGetWalletScreen)},
      {{"set", "token"}, AsGroupAfterUsageError(kSetTokenScreen)},
      {{"set", "currency"}, AsGroupAfterUsageError(kSetCurrencyScreen)},
      {{"set", "name"}, AsGroupAfterUsageError(kSetNameScreen)},
      {{"help"}, kHelpAfterUsageErrorScreen},
  };
  TemporaryHome home;
  for (const ScreenCase& row : cases) {
    std::vector<std::string> arguments = row.arguments;
    arguments.push_back("--nope");
    SCOPED_TRACE(CommandLine(arguments));
    const e2e::RunResult run = RunVy(home, arguments);
    EXPECT_EQ(run.standard_output,
              "Incorrect Usage: flag provided but not defined: -nope\n\n" + row.screen);
    EXPECT_EQ(run.standard_error, "panic: flag provided but not defined: -nope\n");
    EXPECT_EQ(run.exit_status, 2);
  }
}

TEST(HelpScreensTest, DerivedUsageErrorScreenHasTheShapeShownForBuy) {
  // Guards the helper above against drifting from the screens written out.
  EXPECT_EQ(AsGroupAfterUsageError(kBuyScreen), kBuyAfterUsageErrorScreen);
  EXPECT_EQ(AsGroupAfterUsageError(kGetProfileScreen), kGetProfileAfterUsageErrorScreen);
}

}  // namespace
}  // namespace vy::e2e
