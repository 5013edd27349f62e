/*
 * Checks how a command line is carried out by cli::Run: the ending, the error text, what is
 * printed and which action is called. Most tests build RunCase rows with the row makers and hand
 * them to ExpectRuns, which runs them one by one against a new application and recorder. The help
 * and usage error rows come from tables in the test support code. The last three tests call
 * cli::Run themselves, as they need an argument list or an application that ExpectRuns does not
 * build.
 */
#include "cli/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/command_line_cases.h"
#include "tests/support/help_screens.h"
#include "tests/support/vy_shaped_application.h"

namespace vy::cli {
namespace {

using Ending = Outcome::Ending;
using namespace test_support;

struct RunCase {
  std::vector<std::string> words;  // after the program's path
  Ending ending;
  std::string error;   // the outcome's error text
  std::string output;  // everything the layer printed
  std::string call;    // the one action call, or empty for none
};

// The brackets keep word boundaries and empty words visible in a failure trace: {"", "a b"} gives
// "vy [] [a b]".
std::string Describe(const std::vector<std::string>& words) {
  std::string text = "vy";
  for (const std::string& word : words) text += " [" + word + "]";
  return text;
}

// Row makers, one per way a command line can end.
RunCase Calls(std::vector<std::string> words, std::string call) {
  return {std::move(words), Ending::kSuccess, "", "", std::move(call)};
}
RunCase CallFails(std::vector<std::string> words, std::string error, std::string call) {
  return {std::move(words), Ending::kFailure, std::move(error), "", std::move(call)};
}
RunCase Shows(std::vector<std::string> words, std::string screen) {
  return {std::move(words), Ending::kSuccess, "", std::move(screen), ""};
}
RunCase UnknownTopic(std::vector<std::string> words, const std::string& message) {
  return {std::move(words), Ending::kUnknownHelpTopic, message, "", ""};
}
// Differs from UnknownTopic in the ending alone: a topic asked for through the help option fails
// with exit status 2, through the help command with 3.
RunCase UnknownTopicFails(std::vector<std::string> words, const std::string& message) {
  return {std::move(words), Ending::kFailure, message, "", ""};
}
// The message is expected twice: bare as the outcome's error, and in the output between "Incorrect
// Usage: " and the screen.
RunCase UsageError(std::vector<std::string> words, const std::string& message,
                   const std::string& screen) {
  return {std::move(words), Ending::kFailure, message,
          "Incorrect Usage: " + message + "\n\n" + screen, ""};
}

void ExpectRuns(const std::vector<RunCase>& cases) {
  for (const RunCase& row : cases) {
    SCOPED_TRACE(Describe(row.words));
    // A recorder shared by the rows would carry calls from one row into the next.
    CallRecorder recorder;
    const Application application = VyShapedApplication();
    std::vector<std::string> arguments = {"/usr/local/bin/vy"};
    arguments.insert(arguments.end(), row.words.begin(), row.words.end());
    std::vector<std::string> writes;
    const Outcome outcome = cli::Run(application, recorder, arguments,
                                     [&](std::string_view text) { writes.emplace_back(text); });

    EXPECT_EQ(outcome.ending, row.ending);
    EXPECT_EQ(outcome.error.ok(), row.ending == Ending::kSuccess);
    EXPECT_EQ(outcome.error.text(), row.error);
    // A screen, or a usage error with its screen, goes out in one write.
    ASSERT_LE(writes.size(), 1u);
    // No write at all compares as empty text, so a row without output fails as soon as something
    // is printed.
    EXPECT_EQ(writes.empty() ? "" : writes[0], row.output);
    // Compares the whole list, so a second action call fails the row just as a missing one does.
    EXPECT_EQ(recorder.calls(),
              row.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.call});
  }
}

// Words that name no command stay arguments of the level reached, which is why "foo get" and "BUY
// 1" go to the default action. Option reading ends at the first positional: "buy 1 btc --set"
// leaves set false and passes "--set" on as an argument. After "buy", the words "-- -1 btc" give
// first_positional 1, so "-1" arrives as an argument and not as an option.
TEST(RunTest, RunsTheActionOfTheLevelItStopsAt) {
  ExpectRuns({
      Calls({}, "report"),
      Calls({"foo"}, "report [foo]"),
      Calls({"foo", "get"}, "report [foo] [get]"),
      Calls({"-"}, "report [-]"),
      Calls({"--"}, "report"),
      Calls({""}, "report []"),
      Calls({"foo", "--set", "-x"}, "report [foo] [--set] [-x]"),
      Calls({"buy", "1", "btc", "--set"}, "buy [1] [btc] [--set] set=false"),
      Calls({"buy", "--set", "1", "btc"}, "buy [1] [btc] set=true"),
      Calls({"b", "-set=true", "1", "btc"}, "buy [1] [btc] set=true"),
      Calls({"buy", "--set", "--set=false", "1", "btc"}, "buy [1] [btc] set=false"),
      Calls({"buy", "--", "-1", "btc"}, "buy [-1] [btc] set=false"),
      Calls({"BUY", "1"}, "report [BUY] [1]"),
      Calls({"reset", "--profile-only", "--wallet-only"},
            "reset profile-only=true wallet-only=true"),
      Calls({"reset", "-wallet-only"}, "reset profile-only=false wallet-only=true"),
      Calls({"get", "profile", "extra"}, "get profile [extra]"),
      Calls({"get", "w"}, "get wallet"),
      Calls({"set", "c", "usd"}, "set currency [usd]"),
      CallFails({"s", "--all", "1", "btc"}, "you do not have enough BTC to sell",
                "sell [1] [btc] all=true"),
  });
}

// The table that the end-to-end tests run against the built vy.
TEST(RunTest, AnswersHelpRequestsWithTheScreenOfTheTopic) {
  std::vector<RunCase> cases;
  for (const HelpRequestCase& request : HelpRequestCases()) {
    cases.push_back(Shows(request.words, request.screen));
  }
  ExpectRuns(cases);
}

// All rows end at the name "vy help" by different paths. "help help" descends two levels, and the
// inner help, left without a topic, shows the level above it. "help -h help" and "-h help" look
// the topic "help" up at the top level instead.
TEST(RunTest, ShowsTheHelpCommandsOwnScreen) {
  ExpectRuns({
      Shows({"help", "help"}, HelpScreen("help")),
      Shows({"h", "h"}, HelpScreen("help")),
      Shows({"help", "-h", "help"}, HelpScreen("help")),
      Shows({"-h", "help"}, HelpScreen("help")),
      Shows({"help", "help", "--help"}, HelpScreen("help")),
  });
}

TEST(RunTest, ReportsUnknownHelpTopicsByHowHelpWasAsked) {
  std::vector<RunCase> cases;
  for (const UnknownTopicCase& request : UnknownTopicCases()) {
    cases.push_back(request.through_help_option ? UnknownTopicFails(request.words, request.message)
                                                : UnknownTopic(request.words, request.message));
  }
  ExpectRuns(cases);
}

TEST(RunTest, PrintsUsageErrorsWithTheScreenOfTheLevel) {
  std::vector<RunCase> cases;
  for (const UsageErrorCase& error : UsageErrorCases()) {
    // The screen belongs to the deepest level entered, whose options could not be read.
    cases.push_back(UsageError(error.words, error.message, error.screen));
  }
  ExpectRuns(cases);
}

TEST(RunTest, WithoutProgramPathRunsTheDefaultAction) {
  CallRecorder recorder;
  const Application application = VyShapedApplication();
  // The list is empty, so there is no program path to skip and the top level gets no words. FAIL
  // leaves just the lambda, so the checks below still run after an unwanted print.
  const Outcome outcome =
      cli::Run(application, recorder, {}, [](std::string_view) { FAIL() << "printed"; });
  EXPECT_EQ(outcome.ending, Ending::kSuccess);
  EXPECT_EQ(recorder.calls(), std::vector<std::string>{"report"});
}

TEST(RunTest, TopLevelWithoutActionAnswersAsTheHelpCommand) {
  const Application application{.name = "tool", .usage = "", .action = nullptr, .commands = {}};
  CallRecorder recorder;
  std::string output;
  const auto sink = [&](std::string_view text) { output += text; };
  EXPECT_EQ(cli::Run(application, recorder, {"tool"}, sink).ending, Ending::kSuccess);
  EXPECT_EQ(output,
            "NAME:\n   tool\n\nUSAGE:\n   tool [global options] command [command options] "
            "[arguments...]\n\nCOMMANDS:\n   help, h  Shows a list of commands or help for one "
            "command\n\nGLOBAL OPTIONS:\n   --help, -h  show help\n");
  // "x" names no command, and with no action to take it as an argument it is treated as a help
  // topic. The sink appends, hence the check of the output before this second call.
  const Outcome unknown = cli::Run(application, recorder, {"tool", "x"}, sink);
  EXPECT_EQ(unknown.ending, Ending::kUnknownHelpTopic);
  EXPECT_EQ(unknown.error.text(), "No help topic for 'x'");
}

TEST(RunTest, AnyNumberOfNestedHelpWordsEndsInAScreen) {
  CallRecorder recorder;
  const Application application = VyShapedApplication();
  // Entry 0 becomes the program path, which leaves 200000 words "h", each one level deeper than
  // the last.
  std::vector<std::string> arguments(200001, "h");
  arguments[0] = "vy";
  std::string output;
  const Outcome outcome =
      cli::Run(application, recorder, arguments, [&](std::string_view t) { output += t; });
  EXPECT_EQ(outcome.ending, Ending::kSuccess);
  // The innermost help names the help command above it.
  std::string expected_name = "vy";
  // The innermost help is at level 200000 and shows the screen of level 199999, whose full name is
  // "vy" followed by 199999 times " help".
  for (int level = 0; level < 199999; ++level) expected_name += " help";
  // The 9 is the length of "NAME:", the line feed and three spaces; the 3 is that of " - ". The
  // rest of the screen is not compared.
  EXPECT_EQ(output.substr(0, 9 + expected_name.size() + 3), "NAME:\n   " + expected_name + " - ");
}

}  // namespace
}  // namespace vy::cli
