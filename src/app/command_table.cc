#include "app/command_table.h"

#include "commands/buy_sell.h"
#include "commands/get_set_reset.h"
#include "commands/report.h"
#include "prices/service_price_source.h"

namespace vy::app {
namespace {

using ProfileCommand = Error (*)(const commands::Context&, store::Profile*,
                                 const std::vector<std::string>&);

// An action that hands its positional arguments to a command on the profile.
cli::Action OnProfile(const commands::Context* context, store::Profile* profile,
                      ProfileCommand command) {
  return [context, profile, command](const cli::Context& command_line) {
    return command(*context, profile, command_line.Arguments());
  };
}

}  // namespace

cli::Application BuildApplication(const commands::Context* context, store::Profile* profile) {
  cli::Command get_command{
      .name = "get",
      .subcommands = {
          {.name = "profile",
           .aliases = {"p"},
           .action = [context, profile](
                         const cli::Context&) { return commands::GetProfile(*context, *profile); }},
          {.name = "wallet",
           .aliases = {"w"},
           .action = [context](const cli::Context&) { return commands::GetWallet(*context); }},
      }};
  cli::Command set_command{.name = "set",
                           .subcommands = {
                               {.name = "token",
                                .aliases = {"t"},
                                .usage = "sets the currency api token",
                                .action = OnProfile(context, profile, commands::SetToken)},
                               {.name = "currency",
                                .aliases = {"c"},
                                .usage = "sets the base currency, e.g. GBP, USD, EUR",
                                .action = OnProfile(context, profile, commands::SetCurrency)},
                               {.name = "name",
                                .aliases = {"n"},
                                .usage = "sets the name of the user",
                                .action = OnProfile(context, profile, commands::SetName)},
                           }};
  cli::Command buy_command{.name = "buy",
                           .aliases = {"b"},
                           .usage = "buy a crypto currency",
                           .options = {"set"},
                           .action = [context](const cli::Context& command_line) {
                             return commands::Buy(*context, command_line.Arguments(),
                                                  command_line.Option("set"));
                           }};
  cli::Command sell_command{.name = "sell",
                            .aliases = {"s"},
                            .usage = "sell a crypto currency",
                            .options = {"all"},
                            .action = [context](const cli::Context& command_line) {
                              return commands::Sell(*context, command_line.Arguments(),
                                                    command_line.Option("all"));
                            }};
  cli::Command reset_command{.name = "reset",
                             .usage = "reset your wallet or profile",
                             .options = {"profile-only", "wallet-only"},
                             .action = [context, profile](const cli::Context& command_line) {
                               return commands::Reset(*context, *profile,
                                                      command_line.Option("profile-only"),
                                                      command_line.Option("wallet-only"));
                             }};
  return cli::Application{
      .name = "vy",
      .usage = "are you rich or broke today?",
      .action =
          [context, profile](const cli::Context&) {
            prices::ServicePriceSource prices(context->data_files, context->write_line);
            return commands::Report(*context, profile, &prices);
          },
      .commands = {get_command, set_command, buy_command, sell_command, reset_command},
  };
}

}  // namespace vy::app
