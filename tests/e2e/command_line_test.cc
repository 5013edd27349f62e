// How the built binary reads its command line: which words become options,
// commands and arguments, and what each ending prints on which stream.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/test_screens.h"
#include "harness.h"

namespace vy::e2e {

using namespace cli::testing;

namespace {

struct CommandLineCase {
  std::vector<std::string> arguments;
  std::string standard_output;
  std::string standard_error;
  int exit_status;
};

std::string CommandLine(const std::vector<std::string>& arguments) {
  std::string text = "vy";
  for (const std::string& argument : arguments) text += " '" + argument + "'";
  return text;
}

void ExpectRuns(const TemporaryHome& home, const std::vector<CommandLineCase>& cases) {
  for (const CommandLineCase& row : cases) {
    SCOPED_TRACE(CommandLine(row.arguments));
    const e2e::RunResult run = RunVy(home, row.arguments);
    EXPECT_EQ(run.standard_output, row.standard_output);
    EXPECT_EQ(run.standard_error, row.standard_error);
    EXPECT_EQ(run.exit_status, row.exit_status);
  }
}

void ExpectRuns(const std::vector<CommandLineCase>& cases) {
  TemporaryHome home;
  ExpectRuns(home, cases);
}

CommandLineCase Screen(std::vector<std::string> arguments, const std::string& screen) {
  return {std::move(arguments), screen, "", 0};
}

CommandLineCase UsageError(std::vector<std::string> arguments, const std::string& message,
                           const std::string& screen) {
  return {std::move(arguments), "Incorrect Usage: " + message + "\n\n" + screen,
          "panic: " + message + "\n", 2};
}

CommandLineCase UnknownTopicThroughHelpCommand(std::vector<std::string> arguments,
                                               const std::string& topic) {
  return {std::move(arguments), "", "No help topic for '" + topic + "'\n", 3};
}

CommandLineCase UnknownTopicThroughHelpOption(std::vector<std::string> arguments,
                                              const std::string& topic) {
  return {std::move(arguments), "", "panic: No help topic for '" + topic + "'\n", 2};
}

// Without a token the portfolio report prints only its welcome, which
// shows that the command line reached it with no screen and no usage error.
CommandLineCase ReachesTheReport(std::vector<std::string> arguments) {
  return {std::move(arguments),
          "Hello and welcome. To use vy please set your currency api token.\n"
          "You can get one for free at https://app.currencyapi.com/register\n"
          "Then run `vy set token <your token>`\n",
          "", 0};
}

TEST(CommandLineTest, WordsThatNameNoCommandGoToTheReport) {
  ExpectRuns({
      ReachesTheReport({}),
      ReachesTheReport({"foo"}),
      ReachesTheReport({"foo", "get"}),
      ReachesTheReport({"-"}),
      ReachesTheReport({"--"}),
  });
}

TEST(CommandLineTest, HelpRequestsShowTheirScreen) {
  ExpectRuns({
      Screen({"-h"}, kApplicationScreen),
      Screen({"--help"}, kApplicationScreen),
      Screen({"-help"}, kApplicationScreen),
      Screen({"help"}, kApplicationScreen),
      Screen({"h"}, kApplicationScreen),
      Screen({"--", "help"}, kApplicationScreen),
      Screen({"help", "--help"}, kApplicationScreen),
      Screen({"help", ""}, kApplicationScreen),
      Screen({"buy", "--help"}, kBuyScreen),
      Screen({"help", "buy"}, kBuyScreen),
      Screen({"-h", "buy"}, kBuyScreen),
      Screen({"buy", "help"}, kBuyScreen),
      Screen({"b", "h"}, kBuyScreen),
      Screen({"get"}, kGetScreen),
      Screen({"get", "--help"}, kGetScreen),
      Screen({"get", "help"}, kGetScreen),
      Screen({"help", "get"}, kGetScreen),
      Screen({"-h", "get"}, kGetScreen),
      Screen({"--help", "get", "profile"}, kGetScreen),
      Screen({"get", "profile", "--help"}, kGetProfileScreen),
      Screen({"get", "profile", "help"}, kGetProfileScreen),
      Screen({"get", "help", "profile"}, kGetProfileScreen),
      Screen({"get", "-h", "profile"}, kGetProfileScreen),
      // The help subcommand comes before the action: nothing is changed.
      Screen({"set", "name", "help"}, kSetNameScreen),
      Screen({"set", "token", "h"}, kSetTokenScreen),
  });
}

TEST(CommandLineTest, UnknownHelpTopicEndsByHowHelpWasAsked) {
  ExpectRuns({
      UnknownTopicThroughHelpCommand({"get", "foo"}, "foo"),
      UnknownTopicThroughHelpCommand({"get", "help", "foo"}, "foo"),
      UnknownTopicThroughHelpCommand({"set", "foo"}, "foo"),
      UnknownTopicThroughHelpCommand({"help", "nope"}, "nope"),
      UnknownTopicThroughHelpOption({"-h", "nope"}, "nope"),
      UnknownTopicThroughHelpOption({"get", "--help", "foo"}, "foo"),
      UnknownTopicThroughHelpOption({"buy", "-h", "foo"}, "foo"),
  });
}

TEST(CommandLineTest, UsageErrorsPrintMessageAndScreenThenFail) {
  ExpectRuns({
      UsageError({"buy", "-x"}, "flag provided but not defined: -x", kBuyAfterUsageErrorScreen),
      UsageError({"-x"}, "flag provided but not defined: -x", kApplicationScreen),
      UsageError({"--xyz=1"}, "flag provided but not defined: -xyz", kApplicationScreen),
      UsageError({"--set", "buy", "1", "btc"}, "flag provided but not defined: -set",
                 kApplicationScreen),
      UsageError({"---x"}, "bad flag syntax: ---x", kApplicationScreen),
      UsageError({"buy", "--set=maybe", "1", "btc"},
                 "invalid boolean value \"maybe\" for -set: parse error",
                 kBuyAfterUsageErrorScreen),
      UsageError({"-h", "--help"}, "Cannot use two forms of the same flag: h help",
                 kApplicationScreen),
      UsageError({"buy", "--set=\t\xc3\xa9"},
                 "invalid boolean value \"\\t\xc3\xa9\" for -set: parse error",
                 kBuyAfterUsageErrorScreen),
  });
}

CommandLineCase Holdings(std::vector<std::string> arguments, const std::string& previous,
                         const std::string& now) {
  return {std::move(arguments),
          "Previous holdings of BTC : " + previous + "\nNew holdings of BTC : " + now + "\n", "",
          0};
}

// One home throughout: each purchase shows, by the holdings it prints,
// whether `--set` arrived and which words were its arguments.
TEST(CommandLineTest, OptionsAndArgumentsReachTheAction) {
  TemporaryHome home;
  ExpectRuns(home, {
                       Holdings({"buy", "1", "btc", "--set"}, "0", "1"),  // --set is an argument
                       Holdings({"buy", "1", "btc"}, "1", "2"),
                       Holdings({"buy", "--set", "1", "btc"}, "2", "1"),
                       Holdings({"b", "-set=true", "3", "btc"}, "1", "3"),
                       Holdings({"buy", "--set", "--set=false", "1", "btc"}, "3", "4"),
                       Screen({"buy", "help"}, kBuyScreen),
                   });
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":4}");

  ExpectRuns(home, {{{"reset", "--profile-only", "--wallet-only"}, "", "", 0}});
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":4}") << "the profile option wins";
}

}  // namespace
}  // namespace vy::e2e
