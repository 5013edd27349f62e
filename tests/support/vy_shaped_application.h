#ifndef VY_TESTS_SUPPORT_VY_SHAPED_APPLICATION_H_
#define VY_TESTS_SUPPORT_VY_SHAPED_APPLICATION_H_

// An application with vy's names, aliases, usage texts and options, whose
// actions write down what they received instead of working.

#include <string>
#include <vector>

#include "cli/command.h"

namespace vy::test_support {

// Each action call as one line: the command's path, each positional
// argument in brackets, then each option of the command as name=value:
// "buy [1] [btc] set=true".
class CallRecorder {
 public:
  cli::Action Recording(std::string path, std::vector<std::string> options,
                        Error result = Error()) {
    return [this, path, options, result](const cli::Context& context) {
      std::string call = path;
      for (const std::string& argument : context.Arguments()) call += " [" + argument + "]";
      for (const std::string& option : options) {
        call += " " + option + (context.Option(option) ? "=true" : "=false");
      }
      calls_.push_back(call);
      return result;
    };
  }
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  std::vector<std::string> calls_;
};

// The tree of vy. `sell` fails with "you do not have enough BTC to sell" so
// that an action's error can be followed through. `recorder` must outlive
// the application.
inline cli::Application VyShapedApplication(CallRecorder& recorder) {
  const auto command = [&](std::string path, std::string name, std::vector<std::string> aliases,
                           std::string usage, std::vector<std::string> options,
                           Error result = Error()) {
    std::vector<cli::Option> named_options;
    for (const std::string& option : options) named_options.push_back({.name = option});
    return cli::Command{.name = std::move(name),
                        .aliases = std::move(aliases),
                        .usage = std::move(usage),
                        .options = std::move(named_options),
                        .subcommands = {},
                        .action = recorder.Recording(std::move(path), options, std::move(result))};
  };
  cli::Command get{.name = "get",
                   .aliases = {},
                   .usage = "",
                   .options = {},
                   .subcommands = {command("get profile", "profile", {"p"}, "", {}),
                                   command("get wallet", "wallet", {"w"}, "", {})},
                   .action = {}};
  cli::Command set{
      .name = "set",
      .aliases = {},
      .usage = "",
      .options = {},
      .subcommands = {command("set token", "token", {"t"}, "sets the currency api token", {}),
                      command("set currency", "currency", {"c"},
                              "sets the base currency, e.g. GBP, USD, EUR", {}),
                      command("set name", "name", {"n"}, "sets the name of the user", {})},
      .action = {}};
  return cli::Application{
      .name = "vy",
      .usage = "are you rich or broke today?",
      .action = recorder.Recording("report", {}),
      .commands = {std::move(get), std::move(set),
                   command("buy", "buy", {"b"}, "buy a crypto currency", {"set"}),
                   command("sell", "sell", {"s"}, "sell a crypto currency", {"all"},
                           Error::Failure("you do not have enough BTC to sell")),
                   command("reset", "reset", {}, "reset your wallet or profile",
                           {"profile-only", "wallet-only"})}};
}

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_VY_SHAPED_APPLICATION_H_
