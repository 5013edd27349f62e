#include "app/command_table.h"

namespace vy::app {
namespace {

// The actions that this build does not carry yet end the run with a clear
// failure instead of pretending to succeed.
cli::Action NotBuiltYet(const std::string& what) {
  return [what](const cli::Context&) {
    return Error::Failure(what + " is not available in this build yet");
  };
}

}  // namespace

cli::Application BuildApplication(store::Profile* profile, const std::string& walletURL) {
  (void)profile;
  (void)walletURL;
  cli::Command get_command{.name = "get",
                           .subcommands = {
                               {.name = "profile", .aliases = {"p"}, .action = NotBuiltYet("get profile")},
                               {.name = "wallet", .aliases = {"w"}, .action = NotBuiltYet("get wallet")},
                           }};
  cli::Command set_command{
      .name = "set",
      .subcommands = {
          {.name = "token",
           .aliases = {"t"},
           .usage = "sets the currency api token",
           .action = NotBuiltYet("set token")},
          {.name = "currency",
           .aliases = {"c"},
           .usage = "sets the base currency, e.g. GBP, USD, EUR",
           .action = NotBuiltYet("set currency")},
          {.name = "name",
           .aliases = {"n"},
           .usage = "sets the name of the user",
           .action = NotBuiltYet("set name")},
      }};
  cli::Command buy_command{.name = "buy",
                           .aliases = {"b"},
                           .usage = "buy a crypto currency",
                           .options = {"set"},
                           .action = NotBuiltYet("buy")};
  cli::Command sell_command{.name = "sell",
                            .aliases = {"s"},
                            .usage = "sell a crypto currency",
                            .options = {"all"},
                            .action = NotBuiltYet("sell")};
  cli::Command reset_command{.name = "reset",
                             .usage = "reset your wallet or profile",
                             .options = {"profile-only", "wallet-only"},
                             .action = NotBuiltYet("reset")};
  return cli::Application{
      .name = "vy",
      .usage = "are you rich or broke today?",
      .action = NotBuiltYet("the portfolio report"),
      .commands = {get_command, set_command, buy_command, sell_command, reset_command},
  };
}

}  // namespace vy::app
