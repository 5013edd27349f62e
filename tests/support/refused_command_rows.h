#ifndef VY_TESTS_SUPPORT_REFUSED_COMMAND_ROWS_H_
#define VY_TESTS_SUPPORT_REFUSED_COMMAND_ROWS_H_

// Rows of vy's command table spoilt one way each, and the refusal that
// every doc made from the table gives for them: the listing that the
// manual page and the completions read finds each fault, so each of them
// must pass its refusal on and make nothing.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/command.h"

namespace vy::test_support {

// The row of `full_name` in `commands`, searched by the names below vy
// ("get wallet").
inline cli::Command* FindRow(std::vector<cli::Command>* commands, const std::string& full_name) {
  const std::size_t space = full_name.find(' ');
  for (cli::Command& command : *commands) {
    if (command.name == full_name.substr(0, space)) {
      if (space == std::string::npos) return &command;
      return FindRow(&command.subcommands, full_name.substr(space + 1));
    }
  }
  return nullptr;
}

struct RefusedRow {
  const char* what;
  void (*spoil)(std::vector<cli::Command>* commands);
  std::string error;
};

inline const std::vector<RefusedRow>& RefusedRows() {
  using Commands = std::vector<cli::Command>;
  static const std::vector<RefusedRow> rows = {
      {"a command without its text",
       [](Commands* commands) { FindRow(commands, "get wallet")->text.clear(); },
       "the command get wallet has no text for the manual page"},
      {"a place that the arguments do not have",
       [](Commands* commands) { FindRow(commands, "buy")->places.push_back({.name = "price"}); },
       "the command buy names the place price, which its arguments do not have"},
      {"an argument without a place",
       [](Commands* commands) { FindRow(commands, "set token")->places.clear(); },
       "no place for the argument <token> of set token"},
      {"places out of the arguments' order",
       [](Commands* commands) {
         std::vector<cli::ArgumentPlace>& places = FindRow(commands, "sell")->places;
         std::swap(places[0], places[1]);
       },
       "the command sell gives its places in another order than <amount> <code>"},
      {"a place twice",
       [](Commands* commands) {
         std::vector<cli::ArgumentPlace>& places = FindRow(commands, "buy")->places;
         places.push_back(places[1]);
       },
       "the command buy gives its places in another order than <amount> <code>"},
      {"places of a command that runs nothing",
       [](Commands* commands) { FindRow(commands, "get")->places = {{.name = "what"}}; },
       "the command get names the place what, but get runs nothing"},
      {"a place dropped by an option that the command lacks",
       [](Commands* commands) { FindRow(commands, "buy")->places[0].left_out_by = "all"; },
       "the command buy drops a place by the option all, which it does not have"},
      {"an option without its summary",
       [](Commands* commands) { FindRow(commands, "reset")->options[1].summary.clear(); },
       "no summary of the option wallet-only of reset"},
      {"an option without its text",
       [](Commands* commands) { FindRow(commands, "sell")->options[0].text.clear(); },
       "no text of the option all of sell"},
  };
  return rows;
}

// Calls `check(spoilt, error)` with `application` spoilt by each row in
// turn and the refusal it must give, under the row's name.
template <typename Check>
void ForEachRefusedRow(const cli::Application& application, const Check& check) {
  for (const RefusedRow& row : RefusedRows()) {
    SCOPED_TRACE(row.what);
    cli::Application spoilt = application;
    row.spoil(&spoilt.commands);
    check(spoilt, row.error);
  }
}

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_REFUSED_COMMAND_ROWS_H_
