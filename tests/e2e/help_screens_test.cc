// Every help screen of the built binary, compared byte for byte, on request
// and after a usage error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace vy::e2e {

// The screens are shared with command_line_test.cc, hence their external
// linkage. Lines of commands without usage text end in spaces.
extern const char kApplicationScreen[] = R"(NAME:
   vy - are you rich or broke today?

USAGE:
   vy [global options] command [command options] [arguments...]

COMMANDS:
   get      
   set      
   buy, b   buy a crypto currency
   sell, s  sell a crypto currency
   reset    reset your wallet or profile
   help, h  Shows a list of commands or help for one command

GLOBAL OPTIONS:
   --help, -h  show help
)";

extern const char kGetScreen[] = R"(NAME:
   vy get

USAGE:
   vy get command [command options] [arguments...]

COMMANDS:
   profile, p  
   wallet, w   
   help, h     Shows a list of commands or help for one command

OPTIONS:
   --help, -h  show help
)";

extern const char kSetScreen[] = R"(NAME:
   vy set

USAGE:
   vy set command [command options] [arguments...]

COMMANDS:
   token, t     sets the currency api token
   currency, c  sets the base currency, e.g. GBP, USD, EUR
   name, n      sets the name of the user
   help, h      Shows a list of commands or help for one command

OPTIONS:
   --help, -h  show help
)";

extern const char kBuyScreen[] = R"(NAME:
   vy buy - buy a crypto currency

USAGE:
   vy buy [command options] [arguments...]

OPTIONS:
   --set       (default: false)
   --help, -h  show help
)";

extern const char kSellScreen[] = R"(NAME:
   vy sell - sell a crypto currency

USAGE:
   vy sell [command options] [arguments...]

OPTIONS:
   --all       (default: false)
   --help, -h  show help
)";

extern const char kResetScreen[] = R"(NAME:
   vy reset - reset your wallet or profile

USAGE:
   vy reset [command options] [arguments...]

OPTIONS:
   --profile-only  (default: false)
   --wallet-only   (default: false)
   --help, -h      show help
)";

extern const char kGetProfileScreen[] = R"(NAME:
   vy get profile

USAGE:
   vy get profile [command options] [arguments...]

OPTIONS:
   --help, -h  show help
)";

extern const char kGetWalletScreen[] = R"(NAME:
   vy get wallet

USAGE:
   vy get wallet [command options] [arguments...]

OPTIONS:
   --help, -h  show help
)";

extern const char kSetTokenScreen[] = R"(NAME:
   vy set token - sets the currency api token

USAGE:
   vy set token [command options] [arguments...]

OPTIONS:
   --help, -h  show help
)";

extern const char kSetCurrencyScreen[] = R"(NAME:
   vy set currency - sets the base currency, e.g. GBP, USD, EUR

USAGE:
   vy set currency [command options] [arguments...]

OPTIONS:
   --help, -h  show help
)";

extern const char kSetNameScreen[] = R"(NAME:
   vy set name - sets the name of the user

USAGE:
   vy set name [command options] [arguments...]

OPTIONS:
   --help, -h  show help
)";

// After a usage error inside a command, the command is shown with the help
// command it was given when the command line descended into it.
extern const char kBuyAfterUsageErrorScreen[] = R"(NAME:
   vy buy - buy a crypto currency

USAGE:
   vy buy command [command options] [arguments...]

COMMANDS:
   help, h  Shows a list of commands or help for one command

OPTIONS:
   --set       (default: false)
   --help, -h  show help
)";

extern const char kGetProfileAfterUsageErrorScreen[] = R"(NAME:
   vy get profile

USAGE:
   vy get profile command [command options] [arguments...]

COMMANDS:
   help, h  Shows a list of commands or help for one command

OPTIONS:
   --help, -h  show help
)";

// The help command's own screen.
extern const char kHelpScreen[] = R"(NAME:
   vy help - Shows a list of commands or help for one command

USAGE:
   vy help [command options] [command]

OPTIONS:
   --help, -h  show help
)";

extern const char kHelpAfterUsageErrorScreen[] = R"(NAME:
   vy help - Shows a list of commands or help for one command

USAGE:
   vy help command [command options] [command]

COMMANDS:
   help, h  Shows a list of commands or help for one command

OPTIONS:
   --help, -h  show help
)";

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
