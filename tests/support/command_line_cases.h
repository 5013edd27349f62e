#ifndef VY_TESTS_SUPPORT_COMMAND_LINE_CASES_H_
#define VY_TESTS_SUPPORT_COMMAND_LINE_CASES_H_

// Command lines and what vy's command line makes of them, checked against
// the command-line layer (src/cli/run_test.cc) and against the built vy
// (tests/e2e/command_line_test.cc): one table, two ways to run it.

#include <string>
#include <vector>

#include "tests/support/help_screens.h"

namespace vy::test_support {

// A request for help, and the screen it shows.
struct HelpRequestCase {
  std::vector<std::string> words;  // after the program's path
  std::string screen;
};

inline std::vector<HelpRequestCase> HelpRequestCases() {
  return {
      {{"-h"}, HelpScreen()},
      {{"--help"}, HelpScreen()},
      {{"-help"}, HelpScreen()},
      {{"--h"}, HelpScreen()},
      {{"help"}, HelpScreen()},
      {{"h"}, HelpScreen()},
      {{"--", "help"}, HelpScreen()},
      {{"help", "--help"}, HelpScreen()},
      {{"help", ""}, HelpScreen()},
      {{"-h", ""}, HelpScreen()},
      {{"-h=true"}, HelpScreen()},
      {{"buy", "--help"}, HelpScreen("buy")},
      {{"help", "buy"}, HelpScreen("buy")},
      {{"-h", "buy"}, HelpScreen("buy")},
      {{"buy", "help"}, HelpScreen("buy")},
      {{"b", "h"}, HelpScreen("buy")},
      {{"buy", "--set", "help"}, HelpScreen("buy")},
      {{"help", "s"}, HelpScreen("sell")},
      {{"reset", "-h"}, HelpScreen("reset")},
      {{"get"}, HelpScreen("get")},
      {{"--", "get"}, HelpScreen("get")},
      {{"get", ""}, HelpScreen("get")},
      {{"get", "--help"}, HelpScreen("get")},
      {{"get", "help"}, HelpScreen("get")},
      {{"help", "get"}, HelpScreen("get")},
      {{"-h", "get"}, HelpScreen("get")},
      {{"--help", "get", "profile"}, HelpScreen("get")},
      {{"help", "get", "nope"}, HelpScreen("get")},
      {{"set"}, HelpScreen("set")},
      {{"get", "profile", "--help"}, HelpScreen("get profile")},
      {{"get", "profile", "help"}, HelpScreen("get profile")},
      {{"get", "help", "profile"}, HelpScreen("get profile")},
      {{"get", "-h", "profile"}, HelpScreen("get profile")},
      {{"get", "h", "w"}, HelpScreen("get wallet")},
      // The help subcommand comes before the action: nothing is changed.
      {{"set", "name", "help"}, HelpScreen("set name")},
      {{"set", "name", "--", "help"}, HelpScreen("set name")},
      {{"set", "token", "h"}, HelpScreen("set token")},
      {{"set", "-h", "c"}, HelpScreen("set currency")},
  };
}

// Help asked for a topic that no command has. Asked through the help
// command, the run ends as an unknown topic; through the help option, as
// a failure.
struct UnknownTopicCase {
  std::vector<std::string> words;
  std::string message;
  bool through_help_option;
};

// The message for an unknown topic, which shows `shown` of it.
inline std::string NoHelpTopic(const std::string& shown) {
  return "No help topic for '" + shown + "'";
}

inline std::vector<UnknownTopicCase> UnknownTopicCases() {
  const std::string hundred(100, 't');
  return {
      {{"get", "foo"}, NoHelpTopic("foo"), false},
      {{"get", "help", "foo"}, NoHelpTopic("foo"), false},
      {{"set", "foo"}, NoHelpTopic("foo"), false},
      {{"help", "nope"}, NoHelpTopic("nope"), false},
      {{"buy", "help", "1"}, NoHelpTopic("1"), false},
      {{"help", "nope", "get"}, NoHelpTopic("nope"), false},
      {{"help", "Get"}, NoHelpTopic("Get"), false},
      {{"help", "a b\n"}, NoHelpTopic("a b\n"), false},
      {{"help", hundred}, NoHelpTopic(hundred), false},
      {{"help", hundred + "\xc3\xa9"}, NoHelpTopic(hundred) + "...", false},
      {{"-h", "nope"}, NoHelpTopic("nope"), true},
      {{"get", "--help", "foo"}, NoHelpTopic("foo"), true},
      {{"buy", "-h", "foo"}, NoHelpTopic("foo"), true},
      {{"help", "--help", "nope"}, NoHelpTopic("nope"), true},
      {{"-h", hundred + "t"}, NoHelpTopic(hundred) + "...", true},
  };
}

// A command line that breaks the grammar: its message, and the screen
// printed after it.
struct UsageErrorCase {
  std::vector<std::string> words;
  std::string message;
  std::string screen;
};

inline std::vector<UsageErrorCase> UsageErrorCases() {
  return {
      {{"buy", "-x"}, "flag provided but not defined: -x", AfterUsageError(HelpScreen("buy"))},
      {{"-x"}, "flag provided but not defined: -x", HelpScreen()},
      {{"--xyz=1"}, "flag provided but not defined: -xyz", HelpScreen()},
      {{"--set", "buy", "1", "btc"}, "flag provided but not defined: -set", HelpScreen()},
      {{"---x"}, "bad flag syntax: ---x", HelpScreen()},
      {{"buy", "--set=maybe", "1", "btc"},
       "invalid boolean value \"maybe\" for -set: parse error",
       AfterUsageError(HelpScreen("buy"))},
      {{"buy", "--set=\t\xc3\xa9"},
       "invalid boolean value \"\\t\xc3\xa9\" for -set: parse error",
       AfterUsageError(HelpScreen("buy"))},
      {{"-h", "--help"}, "Cannot use two forms of the same flag: h help", HelpScreen()},
      {{"get", "profile", "-all"},
       "flag provided but not defined: -all",
       AfterUsageError(HelpScreen("get profile"))},
      {{"get", "--x"}, "flag provided but not defined: -x", AfterUsageError(HelpScreen("get"))},
      {{"sell", "--set"},
       "flag provided but not defined: -set",
       AfterUsageError(HelpScreen("sell"))},
      {{"help", "-x"}, "flag provided but not defined: -x", AfterUsageError(HelpScreen("help"))},
      // Of a long word only the first hundred bytes are named.
      {{"buy", "-" + std::string(100, 'x')},
       "flag provided but not defined: -" + std::string(100, 'x'),
       AfterUsageError(HelpScreen("buy"))},
      {{"buy", "--" + std::string(101, 'x') + "=1"},
       "flag provided but not defined: -" + std::string(100, 'x') + "...",
       AfterUsageError(HelpScreen("buy"))},
      {{"---" + std::string(200, 'y')},
       "bad flag syntax: ---" + std::string(97, 'y') + "...",
       HelpScreen()},
      {{"buy", "--set=" + std::string(101, 'm'), "1", "btc"},
       "invalid boolean value \"" + std::string(100, 'm') + "\"... for -set: parse error",
       AfterUsageError(HelpScreen("buy"))},
  };
}

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_COMMAND_LINE_CASES_H_
