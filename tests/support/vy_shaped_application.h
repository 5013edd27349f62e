#ifndef VY_TESTS_SUPPORT_VY_SHAPED_APPLICATION_H_
#define VY_TESTS_SUPPORT_VY_SHAPED_APPLICATION_H_

// An application with vy's names, aliases, usage texts and options, whose
// actions write down what they received instead of working.

#include <string>
#include <vector>

#include "cli/command.h"

namespace vy::test_support {

// The session the actions below run with: each action call as one line,
// the command's path, each positional argument in brackets, then each
// option of the command as name=value: "buy [1] [btc] set=true".
class CallRecorder : public cli::Session {
 public:
  const std::vector<std::string>& calls() const { return calls_; }

  // Writes down the call of the command at `path` with `options`, in the
  // recorder that `session` is, and returns `result`.
  static Error Record(cli::Session& session, const cli::Invocation& invocation, std::string path,
                      const std::vector<std::string>& options = {}, Error result = Error()) {
    std::string call = std::move(path);
    for (const std::string& argument : invocation.Arguments()) call += " [" + argument + "]";
    for (const std::string& option : options) {
      call += " " + option + (invocation.Option(option) ? "=true" : "=false");
    }
    static_cast<CallRecorder&>(session).calls_.push_back(call);
    return result;
  }

 private:
  std::vector<std::string> calls_;
};

// The tree of vy, run with a CallRecorder. `sell` fails with "you do not
// have enough BTC to sell" so that an action's error can be followed
// through.
inline cli::Application VyShapedApplication() {
  using cli::Invocation;
  using cli::Session;
  const auto command = [](std::string name, std::vector<std::string> aliases, std::string usage,
                          const std::vector<std::string>& options, cli::Action action) {
    std::vector<cli::Option> named_options;
    for (const std::string& option : options) named_options.push_back({.name = option});
    return cli::Command{.name = std::move(name),
                        .aliases = std::move(aliases),
                        .usage = std::move(usage),
                        .options = std::move(named_options),
                        .action = action};
  };
  cli::Command get{
      .name = "get",
      .subcommands = {
          command("profile", {"p"}, "", {},
                  [](Session& session, const Invocation& invocation) {
                    return CallRecorder::Record(session, invocation, "get profile");
                  }),
          command("wallet", {"w"}, "", {}, [](Session& session, const Invocation& invocation) {
            return CallRecorder::Record(session, invocation, "get wallet");
          })}};
  cli::Command set{
      .name = "set",
      .subcommands = {command("token", {"t"}, "sets the currency api token", {},
                              [](Session& session, const Invocation& invocation) {
                                return CallRecorder::Record(session, invocation, "set token");
                              }),
                      command("currency", {"c"}, "sets the base currency, e.g. GBP, USD, EUR", {},
                              [](Session& session, const Invocation& invocation) {
                                return CallRecorder::Record(session, invocation, "set currency");
                              }),
                      command("name", {"n"}, "sets the name of the user", {},
                              [](Session& session, const Invocation& invocation) {
                                return CallRecorder::Record(session, invocation, "set name");
                              })}};
  return cli::Application{
      .name = "vy",
      .usage = "are you rich or broke today?",
      .action =
          [](Session& session, const Invocation& invocation) {
            return CallRecorder::Record(session, invocation, "report");
          },
      .commands = {
          std::move(get), std::move(set),
          command("buy", {"b"}, "buy a crypto currency", {"set"},
                  [](Session& session, const Invocation& invocation) {
                    return CallRecorder::Record(session, invocation, "buy", {"set"});
                  }),
          command("sell", {"s"}, "sell a crypto currency", {"all"},
                  [](Session& session, const Invocation& invocation) {
                    return CallRecorder::Record(
                        session, invocation, "sell", {"all"},
                        Error::Failure("you do not have enough BTC to sell"));
                  }),
          command("reset", {}, "reset your wallet or profile", {"profile-only", "wallet-only"},
                  [](Session& session, const Invocation& invocation) {
                    return CallRecorder::Record(session, invocation, "reset",
                                                {"profile-only", "wallet-only"});
                  })}};
}

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_VY_SHAPED_APPLICATION_H_
