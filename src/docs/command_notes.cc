#include "docs/command_notes.h"

#include "prices/services.h"

namespace vy::docs {

const std::vector<CommandNote>& CommandNotes() {
  static const std::vector<CommandNote>* const notes = new std::vector<CommandNote>{
      {.full_name = "get",
       .text = "Shows the profile or the wallet. "
               "Without a subcommand it shows its own help."},
      {.full_name = "get profile",
       .text = "Prints the name, the token and the base currency, one per line. The token "
               "shows only its last four characters, the rest as *, and none of them when it "
               "has four or fewer."},
      {.full_name = "get wallet",
       .text = "Prints one line per holding: its code and the amount held, with two decimals. "
               "Creates an empty wallet file when there is none."},
      {.full_name = "set",
       .text = "Changes the profile. Without a subcommand it shows its own help."},
      {.full_name = "set token",
       .arguments = "<token>",
       .text = "The report needs it to ask the exchange-rate service; a free one is given at " +
               std::string(prices::kFiatApiSignUpUrl) + "."},
      {.full_name = "set currency",
       .arguments = "<code>",
       .text = "The report values the holdings in it. It is upper-cased, and must then be one "
               "of the three."},
      {.full_name = "set name",
       .arguments = "<name>",
       .text = "The report greets you by it. It cannot be empty."},
      {.full_name = "buy",
       .arguments = "<amount> <code>",
       .text = "Adds <amount> of the currency <code> to the wallet, and prints the amount held "
               "before and after. The amount is a plain number (0.5, .5, 2.5e-3, 1_000 or "
               "0x1p-2) and may not be negative; the code is upper-cased.",
       .options = {{"set", "Sets the amount held to <amount> instead of adding to it."}}},
      {.full_name = "sell",
       .arguments = "<amount> <code>",
       .text = "Takes <amount> of the currency <code> from the wallet, and prints the amount held "
               "before and after. Selling more than is held is refused; a holding sold down to 0 "
               "stays in the wallet.",
       .options = {{"all",
                    "Removes the holding of the currency, whatever its amount: "
                    "give the code alone, as in `vy sell --all btc`."}}},
      {.full_name = "reset",
       .text = "Without options, puts both back to their defaults: a profile with the name "
               "Chief, no token and the base currency GBP, and an empty wallet.",
       .options = {{"profile-only",
                    "Resets the profile alone; given with `--wallet-only`, "
                    "it still resets the profile alone."},
                   {"wallet-only", "Resets the wallet alone."}}},
      {.full_name = "help",
       .arguments = "[<command>]",
       .text = "Every command has its own help too: `vy get help`, `vy buy --help`, "
               "`vy set name h`."},
  };
  return *notes;
}

}  // namespace vy::docs
