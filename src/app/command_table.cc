/*
 * Describes vy's command line as one tree of values and connects it to the functions that do the
 * work. The tree is built on first use and handed out as the same const object from then on. When
 * a command runs, its action casts the session to RunState and takes the context, and where needed
 * the loaded profile, from it. It turns options into enum values, passes the typed words on
 * unchanged where the command takes them, and returns the Error of the function it called. The
 * actions share no state other than that RunState.
 */
#include "app/command_table.h"

#include "app/run_state.h"
#include "commands/buy_sell.h"
#include "commands/get_set_reset.h"
#include "commands/report.h"
#include "prices/service_price_source.h"
#include "prices/services.h"
#include "store/fiat_currency.h"

namespace vy::app {
namespace {

// Each option name is a constant because the table declares the option by it and an action asks
// for it by the same name; the two have to match.
constexpr char kSetOption[] = "set";
// Used in three places that must agree: the option that `sell` declares, the question RunSell
// asks, and the mark that the amount is left out.
constexpr char kAllOption[] = "all";
constexpr char kProfileOnlyOption[] = "profile-only";
constexpr char kWalletOnlyOption[] = "wallet-only";

// The table's actions run only with vy's own session.
RunState& RunOf(cli::Session& session) { return static_cast<RunState&>(session); }

// The action of `vy` without a command. The price source is made for this one report, writes
// through the run's own console function, and lives until Report returns. The profile goes in by
// pointer, as in the `set` actions.
Error RunReport(cli::Session& session, const cli::Invocation&) {
  RunState& run = RunOf(session);
  prices::ServicePriceSource prices(run.context.write_line);
  return commands::Report(run.context, &run.profile, &prices);
}

Error RunGetProfile(cli::Session& session, const cli::Invocation&) {
  return commands::GetProfile(RunOf(session).context, RunOf(session).profile);
}

Error RunGetWallet(cli::Session& session, const cli::Invocation&) {
  return commands::GetWallet(RunOf(session).context);
}

// The words are not counted or checked here; whatever SetToken makes of them comes back as the
// Error. The other two `set` actions work the same way.
Error RunSetToken(cli::Session& session, const cli::Invocation& invocation) {
  RunState& run = RunOf(session);
  return commands::SetToken(run.context, &run.profile, invocation.Arguments());
}

Error RunSetCurrency(cli::Session& session, const cli::Invocation& invocation) {
  RunState& run = RunOf(session);
  return commands::SetCurrency(run.context, &run.profile, invocation.Arguments());
}

Error RunSetName(cli::Session& session, const cli::Invocation& invocation) {
  RunState& run = RunOf(session);
  return commands::SetName(run.context, &run.profile, invocation.Arguments());
}

// `buy --set 2 btc` calls Buy with the words `2 btc` and kSetHolding; without the option the same
// words go in with kAddToHolding.
Error RunBuy(cli::Session& session, const cli::Invocation& invocation) {
  return commands::Buy(RunOf(session).context, invocation.Arguments(),
                       invocation.Option(kSetOption) ? commands::Purchase::kSetHolding
                                                     : commands::Purchase::kAddToHolding);
}

// The option changes the number of words as well as the enum: `sell --all btc` passes
// kWholeHolding with one word, `sell 1 btc` passes kAmount with two.
Error RunSell(cli::Session& session, const cli::Invocation& invocation) {
  return commands::Sell(
      RunOf(session).context, invocation.Arguments(),
      invocation.Option(kAllOption) ? commands::Sale::kWholeHolding : commands::Sale::kAmount);
}

Error RunReset(cli::Session& session, const cli::Invocation& invocation) {
  RunState& run = RunOf(session);
  // With both options given, --profile-only wins, as its text says.
  commands::ResetTarget target = commands::ResetTarget::kBoth;
  // Testing the wallet option first would make the two options together reset the wallet instead.
  // With neither, the target stays kBoth.
  if (invocation.Option(kProfileOnlyOption)) {
    target = commands::ResetTarget::kProfile;
  } else if (invocation.Option(kWalletOnlyOption)) {
    target = commands::ResetTarget::kWallet;
  }
  return commands::Reset(run.context, run.profile, target);
}

// The words that `set currency` takes, for the completions to offer.
std::vector<std::string> BaseCurrencyCodes() {
  // Read from the store's list, so a currency added there is offered without a change here. The
  // texts of `set currency` name and count the currencies by hand and have to be changed along
  // with it.
  std::vector<std::string> codes;
  for (const store::FiatCurrency& currency : store::kBaseCurrencies) {
    codes.emplace_back(currency.code);
  }
  return codes;
}

// The designated initialisers must follow the order in which the fields are declared, and a field
// left out keeps its default. `get` and `set` leave out the action, which is how they come to be
// mere groups of subcommands.
cli::Application BuildCommandTable() {
  cli::Command get_command{
      .name = "get",
      .text = "Shows the profile or the wallet. Without a subcommand it shows its own help.",
      .subcommands = {
          {.name = "profile",
           .aliases = {"p"},
           .text = "Prints the name, the token and the base currency, one per line. The token "
                   "shows only its last four characters, the rest as *, and none of them when "
                   "it has four or fewer.",
           .action = RunGetProfile},
          {.name = "wallet",
           .aliases = {"w"},
           .text = "Prints one line per holding: its code and the amount held, with two "
                   "decimals. Creates an empty wallet file when there is none.",
           .action = RunGetWallet},
      }};
  // The std::string around the sign-up URL makes `+` join text; two literals cannot be added. The
  // help thus follows the constant when the address changes.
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
           .action = RunSetToken},
          {.name = "currency",
           .aliases = {"c"},
           .usage = "sets the base currency, e.g. GBP, USD, EUR",
           .arguments = "<code>",
           .places = {{.name = "code", .words = BaseCurrencyCodes()}},
           .text = "The report values the holdings in it. It is upper-cased, and must then be "
                   "one of the three. A new currency sets the last total to 0, so the next "
                   "report compares with none.",
           .action = RunSetCurrency},
          {.name = "name",
           .aliases = {"n"},
           .usage = "sets the name of the user",
           .arguments = "<name>",
           .places = {{.name = "name"}},
           .text = "The report greets you by it. It cannot be empty.",
           .action = RunSetName},
      }};
  // Unlike in `sell`, the code is not marked as a held one, since a purchase may bring in a
  // currency that the wallet does not have yet.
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
      .options = {{.name = kSetOption,
                   .summary = "set the amount held instead of adding to it",
                   .text = "Sets the amount held to <amount> instead of adding to it."}},
      .action = RunBuy};
  cli::Command sell_command{
      .name = "sell",
      .aliases = {"s"},
      .usage = "sell a crypto currency",
      .arguments = "<amount> <code>",
      // With --all the code stands alone, and it names a holding.
      .places = {{.name = "amount", .left_out_by = kAllOption},
                 {.name = "code", .held_codes = true}},
      .text =
          "Takes <amount> of the currency <code> from the wallet, and prints the amount "
          "held before and after. Selling more than is held is refused; a holding sold "
          "down to 0 stays in the wallet.",
      .options = {{.name = kAllOption,
                   .summary = "sell the whole holding",
                   .text = "Removes the holding of the currency, whatever its amount: "
                           "give the code alone, as in `vy sell --all btc`."}},
      .action = RunSell};
  // Takes options alone, so it declares no places. The text spells out the defaults in words, and
  // must be kept in step with what Reset restores.
  cli::Command reset_command{
      .name = "reset",
      .usage = "reset your wallet or profile",
      .text =
          "Without options, puts both back to their defaults: a profile with the name "
          "Chief, no token and the base currency GBP, and an empty wallet.",
      .options = {{.name = kProfileOnlyOption,
                   .summary = "reset the profile alone",
                   .text = "Resets the profile alone; given with `--wallet-only`, "
                           "it still resets the profile alone."},
                  {.name = kWalletOnlyOption,
                   .summary = "reset the wallet alone",
                   .text = "Resets the wallet alone."}},
      .action = RunReset};
  // The commands are copied into the application, so the local ones may go when the function
  // returns. Their order in this list is the order readers of the table see.
  return cli::Application{
      .name = "vy",
      .usage = "are you rich or broke today?",
      .action = RunReport,
      .commands = {get_command, set_command, buy_command, sell_command, reset_command},
  };
}

}  // namespace

const cli::Application& CommandTable() {
  // A local static is initialised once, on the first call, and a thread that arrives meanwhile
  // waits for it. The reference stays good until the process ends, and a caller that wants other
  // actions has to copy the table.
  static const cli::Application table = BuildCommandTable();
  return table;
}

}  // namespace vy::app
