// How the built binary reads its command line: which words become options,
// commands and arguments, and what each ending prints on which stream.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/command_line_cases.h"
#include "tests/support/files.h"
#include "tests/support/golden_texts.h"
#include "tests/support/help_screens.h"
#include "tests/support/vy_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

ExpectedRun Screen(std::vector<std::string> arguments, const std::string& screen) {
  return {std::move(arguments), screen, "", 0};
}

// Without a token the portfolio report prints only its welcome, which
// shows that the command line reached it with no screen and no usage error.
ExpectedRun ReachesTheReport(std::vector<std::string> arguments) {
  return {std::move(arguments), Welcome(), "", 0};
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
  std::vector<ExpectedRun> cases;
  for (const HelpRequestCase& request : HelpRequestCases()) {
    cases.push_back(Screen(request.words, request.screen));
  }
  ExpectRuns(cases);
}

// Asked through the help command, an unknown topic ends the run with
// status 3; through the help option, as a failure.
TEST(CommandLineTest, UnknownHelpTopicEndsByHowHelpWasAsked) {
  std::vector<ExpectedRun> cases;
  for (const UnknownTopicCase& request : UnknownTopicCases()) {
    const std::string message = request.message + "\n";
    cases.push_back(request.through_help_option
                        ? ExpectedRun{request.words, "", "panic: " + message, 2}
                        : ExpectedRun{request.words, "", message, 3});
  }
  ExpectRuns(cases);
}

TEST(CommandLineTest, UsageErrorsPrintMessageAndScreenThenFail) {
  std::vector<ExpectedRun> cases;
  for (const UsageErrorCase& error : UsageErrorCases()) {
    cases.push_back({error.words, "Incorrect Usage: " + error.message + "\n\n" + error.screen,
                     "panic: " + error.message + "\n", 2});
  }
  ExpectRuns(cases);
}

ExpectedRun Holdings(std::vector<std::string> arguments, const std::string& previous,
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
                       Screen({"buy", "help"}, HelpScreen("buy")),
                   });
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":4}");

  ExpectRuns(home, {{{"reset", "--profile-only", "--wallet-only"}, "", "", 0}});
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":4}") << "the profile option wins";
}

}  // namespace
}  // namespace vy::e2e
