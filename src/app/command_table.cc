#include "app/command_table.h"

#include "commands/buy_sell.h"
#include "commands/get_set_reset.h"
#include "commands/report.h"
#include "prices/service_price_source.h"

namespace vy::app {
namespace {

using ProfileCommand = Error (*)(store::Profile*, const std::vector<std::string>&);

// An action that hands its positional arguments to a command on the profile.
cli::Action OnProfile(store::Profile* profile, ProfileCommand command) {
  return [profile, command](const cli::Context& context) {
    return command(profile, context.Arguments());
  };
}

}  // namespace

cli::Application BuildApplication(store::Profile* profile) {
  cli::Command get_command{
      .name = "get",
      .subcommands = {
          {.name = "profile",
           .aliases = {"p"},
           .action = [profile](const cli::Context&) { return commands::GetProfile(*profile); }},
          {.name = "wallet",
           .aliases = {"w"},
           .action = [](const cli::Context&) { return commands::GetWallet(); }},
      }};
  cli::Command set_command{.name = "set",
                           .subcommands = {
                               {.name = "token",
                                .aliases = {"t"},
                                .usage = "sets the currency api token",
                                .action = OnProfile(profile, commands::SetToken)},
                               {.name = "currency",
                                .aliases = {"c"},
                                .usage = "sets the base currency, e.g. GBP, USD, EUR",
                                .action = OnProfile(profile, commands::SetCurrency)},
                               {.name = "name",
                                .aliases = {"n"},
                                .usage = "sets the name of the user",
                                .action = OnProfile(profile, commands::SetName)},
                           }};
  cli::Command buy_command{.name = "buy",
                           .aliases = {"b"},
                           .usage = "buy a crypto currency",
                           .options = {"set"},
                           .action = [](const cli::Context& context) {
                             return commands::Buy(context.Arguments(), context.Option("set"));
                           }};
  cli::Command sell_command{.name = "sell",
                            .aliases = {"s"},
                            .usage = "sell a crypto currency",
                            .options = {"all"},
                            .action = [](const cli::Context& context) {
                              return commands::Sell(context.Arguments(), context.Option("all"));
                            }};
  cli::Command reset_command{.name = "reset",
                             .usage = "reset your wallet or profile",
                             .options = {"profile-only", "wallet-only"},
                             .action = [profile](const cli::Context& context) {
                               return commands::Reset(*profile, context.Option("profile-only"),
                                                      context.Option("wallet-only"));
                             }};
  return cli::Application{
      .name = "vy",
      .usage = "are you rich or broke today?",
      .action =
          [profile](const cli::Context&) {
            prices::ServicePriceSource prices;
            return commands::Report(profile, &prices);
          },
      .commands = {get_command, set_command, buy_command, sell_command, reset_command},
  };
}

}  // namespace vy::app
