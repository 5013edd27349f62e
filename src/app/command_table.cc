#include "app/command_table.h"

#include "commands/buy_sell.h"
#include "commands/get_set_reset.h"
#include "commands/report.h"
#include "prices/service_price_source.h"
#include "prices/services.h"
#include "store/fiat_currency.h"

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

// The words that `set currency` takes, for the completions to offer.
std::vector<std::string> BaseCurrencyCodes() {
  std::vector<std::string> codes;
  for (const store::FiatCurrency& currency : store::kBaseCurrencies) {
    codes.emplace_back(currency.code);
  }
  return codes;
}

}  // namespace

cli::Application BuildApplication(const commands::Context* context, store::Profile* profile) {
  cli::Command get_command{
      .name = "get",
      .text = "Shows the profile or the wallet. Without a subcommand it shows its own help.",
      .subcommands = {
          {.name = "profile",
           .aliases = {"p"},
           .text = "Prints the name, the token and the base currency, one per line. The token "
                   "shows only its last four characters, the rest as *, and none of them when "
                   "it has four or fewer.",
           .action = [context, profile](
                         const cli::Context&) { return commands::GetProfile(*context, *profile); }},
          {.name = "wallet",
           .aliases = {"w"},
           .text = "Prints one line per holding: its code and the amount held, with two "
                   "decimals. Creates an empty wallet file when there is none.",
           .action = [context](const cli::Context&) { return commands::GetWallet(*context); }},
      }};
  cli::Command set_command{
      .name = "set",
      .text = "Changes the profile. Without a subcommand it shows its own help.",
      .subcommands = {
          {.name = "token",
           .aliases = {"t"},
           .usage = "sets the currency api token",
           .arguments = "<token>",
           .places = {{.name = "token"}},
           .text = "The report needs it to ask the exchange-rate service; a free one is given "
                   "at " +
                   std::string(prices::kFiatApiSignUpUrl) + ".",
           .action = OnProfile(context, profile, commands::SetToken)},
          {.name = "currency",
           .aliases = {"c"},
           .usage = "sets the base currency, e.g. GBP, USD, EUR",
           .arguments = "<code>",
           .places = {{.name = "code", .words = BaseCurrencyCodes()}},
           .text = "The report values the holdings in it. It is upper-cased, and must then be "
                   "one of the three.",
           .action = OnProfile(context, profile, commands::SetCurrency)},
          {.name = "name",
           .aliases = {"n"},
           .usage = "sets the name of the user",
           .arguments = "<name>",
           .places = {{.name = "name"}},
           .text = "The report greets you by it. It cannot be empty.",
           .action = OnProfile(context, profile, commands::SetName)},
      }};
  cli::Command buy_command{
      .name = "buy",
      .aliases = {"b"},
      .usage = "buy a crypto currency",
      .arguments = "<amount> <code>",
      .places = {{.name = "amount"}, {.name = "code"}},
      .text =
          "Adds <amount> of the currency <code> to the wallet, and prints the amount "
          "held before and after. The amount is a plain number (0.5, .5, 2.5e-3, "
          "1_000 or 0x1p-2) and may not be negative; the code is upper-cased.",
      .options = {{.name = "set",
                   .summary = "set the amount held instead of adding to it",
                   .text = "Sets the amount held to <amount> instead of adding to it."}},
      .action = [context](const cli::Context& command_line) {
        return commands::Buy(*context, command_line.Arguments(), command_line.Option("set"));
      }};
  cli::Command sell_command{
      .name = "sell",
      .aliases = {"s"},
      .usage = "sell a crypto currency",
      .arguments = "<amount> <code>",
      // With --all the code stands alone, and it names a holding.
      .places = {{.name = "amount", .left_out_by = "all"}, {.name = "code", .held_codes = true}},
      .text =
          "Takes <amount> of the currency <code> from the wallet, and prints the amount "
          "held before and after. Selling more than is held is refused; a holding sold "
          "down to 0 stays in the wallet.",
      .options = {{.name = "all",
                   .summary = "sell the whole holding",
                   .text = "Removes the holding of the currency, whatever its amount: "
                           "give the code alone, as in `vy sell --all btc`."}},
      .action = [context](const cli::Context& command_line) {
        return commands::Sell(*context, command_line.Arguments(), command_line.Option("all"));
      }};
  cli::Command reset_command{
      .name = "reset",
      .usage = "reset your wallet or profile",
      .text =
          "Without options, puts both back to their defaults: a profile with the name "
          "Chief, no token and the base currency GBP, and an empty wallet.",
      .options = {{.name = "profile-only",
                   .summary = "reset the profile alone",
                   .text = "Resets the profile alone; given with `--wallet-only`, "
                           "it still resets the profile alone."},
                  {.name = "wallet-only",
                   .summary = "reset the wallet alone",
                   .text = "Resets the wallet alone."}},
      .action = [context, profile](const cli::Context& command_line) {
        return commands::Reset(*context, *profile, command_line.Option("profile-only"),
                               command_line.Option("wallet-only"));
      }};
  return cli::Application{
      .name = "vy",
      .usage = "are you rich or broke today?",
      .action =
          [context, profile](const cli::Context&) {
            prices::ServicePriceSource prices(context->write_line);
            return commands::Report(*context, profile, &prices);
          },
      .commands = {get_command, set_command, buy_command, sell_command, reset_command},
  };
}

}  // namespace vy::app
