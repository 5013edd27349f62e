/*
 * Holds the manual's notes on the commands and pairs each with its entry in the live command tree,
 * refusing a set that does not fit. MatchNotes flattens the tree into full names such as "get
 * profile", looks the notes up by those names, and strikes off each note as its command claims it,
 * so a leftover names no command. MatchOptions and then MatchPlaces check each pair, and the first
 * failure ends the whole match. The pairs handed back are pointers into the application and the
 * notes, so both must outlive them and stay unchanged.
 */
#include "docs/command_notes.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "cli/level.h"
#include "prices/services.h"
#include "store/fiat_currency.h"

namespace vy::docs {
namespace {

// Read from the store's own table, so the words offered for `set currency` follow that table. The
// count in that note's text is written out by hand and does not.
std::vector<std::string> BaseCurrencies() {
  std::vector<std::string> codes;
  for (const store::FiatCurrency& currency : store::kBaseCurrencies) {
    codes.emplace_back(currency.code);
  }
  return codes;
}

// The commands in the order of the help screens, depth first, each
// command's help command left to the one at the top.
void Flatten(const std::vector<cli::Command>& commands, const std::string& parent,
             std::vector<std::pair<std::string, const cli::Command*>>* flat) {
  for (const cli::Command& command : commands) {
    const std::string full_name = parent.empty() ? command.name : parent + " " + command.name;
    // Points at the element inside the application's own vector, not at a copy, so adding or
    // removing commands afterwards would leave the pointer dangling.
    flat->emplace_back(full_name, &command);
    // The full name becomes the parent of the next level: "get" is listed first, then "get
    // profile" and "get wallet", then "set".
    Flatten(command.subcommands, full_name, flat);
  }
}

// "amount" and "code" of "<amount> <code>".
std::vector<std::string> ArgumentNames(const std::string& arguments) {
  std::vector<std::string> names;
  // In "<amount> <code>" the first pair sits at 0 and 7, giving 7 - 0 - 1 = 6 characters,
  // "amount"; the search then goes on from 1 and finds 9 and 14, giving the 4 of "code". Brackets
  // outside the pair are passed over, so "[<command>]" gives "command".
  for (std::size_t open = arguments.find('<'); open != std::string::npos;
       open = arguments.find('<', open + 1)) {
    const std::size_t close = arguments.find('>', open);
    // A '<' that is never closed ends the scan, and the names found before it are kept.
    if (close == std::string::npos) break;
    names.push_back(arguments.substr(open + 1, close - open - 1));
  }
  return names;
}

// Compares both ways with one set: the notes put their option names in, and the command's options
// take them out. An option with nothing to take out has no note, and a name still there at the end
// belongs to no option.
Error MatchOptions(const std::string& full_name, const cli::Command& command,
                   const CommandNote& note) {
  std::set<std::string> noted;
  for (const OptionNote& option : note.options) {
    if (option.summary.empty()) {
      return Error::Failure("no summary of the option " + option.name + " of " + full_name);
    }
    noted.insert(option.name);
  }
  for (const std::string& option : command.options) {
    // erase returns how many elements it removed, so this one call both tests for the note and
    // strikes it off.
    if (noted.erase(option) == 0) {
      return Error::Failure("no note on the option " + option + " of " + full_name);
    }
  }
  if (!noted.empty()) {
    // The set is sorted, so of several leftovers the alphabetically first is reported.
    return Error::Failure("a note on " + full_name + " names the option " + *noted.begin() +
                          ", which it does not have");
  }
  return Error();
}

// The completions offer each place of a command by its position among the
// words after the options, so the places must be the arguments' own.
Error MatchPlaces(const std::string& full_name, const cli::Command& command,
                  const CommandNote& note) {
  std::vector<std::string> places;
  for (const ArgumentPlace& place : note.places) places.push_back(place.name);
  if (!command.action && !places.empty()) {
    return Error::Failure("a note on " + full_name + " names the place " + places.front() +
                          ", but " + full_name + " runs nothing");
  }
  // A command without an action counts as having no arguments, whatever its note says. That is why
  // the note on help can show "[<command>]" without giving a place for it.
  const std::vector<std::string> arguments =
      command.action ? ArgumentNames(note.arguments) : std::vector<std::string>();
  // The two membership loops come before the comparison of the whole lists so that a missing or
  // surplus name is reported by name, not as a matter of order.
  for (const std::string& place : places) {
    if (std::find(arguments.begin(), arguments.end(), place) == arguments.end()) {
      return Error::Failure("a note on " + full_name + " names the place " + place +
                            ", which its arguments do not have");
    }
  }
  for (const std::string& argument : arguments) {
    if (std::find(places.begin(), places.end(), argument) == places.end()) {
      return Error::Failure("no note on the place <" + argument + "> of " + full_name);
    }
  }
  // Each name is now known to occur on both sides, so a difference can only be the order or a
  // repeat: amount, code, code against amount, code ends here as well.
  if (places != arguments) {
    return Error::Failure("a note on " + full_name + " gives its places in another order than " +
                          note.arguments);
  }
  // An empty left_out_by means that no option drops the place. The others are compared with the
  // option names as the command lists them, without dashes.
  for (const ArgumentPlace& place : note.places) {
    if (!place.left_out_by.empty() && std::find(command.options.begin(), command.options.end(),
                                                place.left_out_by) == command.options.end()) {
      return Error::Failure("a note on " + full_name + " drops a place by the option " +
                            place.left_out_by + ", which it does not have");
    }
  }
  return Error();
}

}  // namespace

// The order here is for the reader alone: MatchNotes looks notes up by name and takes its order
// from the application.
const std::vector<CommandNote>& CommandNotes() {
  // Built on the first call and never deleted, so pointers to these notes stay good until the
  // process ends, even while other static objects are being destroyed.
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
       .places = {{.name = "token"}},
       .text = "The report needs it to ask the exchange-rate service; a free one is given at " +
               std::string(prices::kFiatApiSignUpUrl) + "."},
      {.full_name = "set currency",
       .arguments = "<code>",
       .places = {{.name = "code", .words = BaseCurrencies()}},
       .text = "The report values the holdings in it. It is upper-cased, and must then be one "
               "of the three."},
      {.full_name = "set name",
       .arguments = "<name>",
       .places = {{.name = "name"}},
       .text = "The report greets you by it. It cannot be empty."},
      {.full_name = "buy",
       .arguments = "<amount> <code>",
       .places = {{.name = "amount"}, {.name = "code"}},
       .text = "Adds <amount> of the currency <code> to the wallet, and prints the amount held "
               "before and after. The amount is a plain number (0.5, .5, 2.5e-3, 1_000 or "
               "0x1p-2) and may not be negative; the code is upper-cased.",
       .options = {{.name = "set",
                    .summary = "set the amount held instead of adding to it",
                    .text = "Sets the amount held to <amount> instead of adding to it."}}},
      {.full_name = "sell",
       .arguments = "<amount> <code>",
       // With --all the code stands alone, and it names a holding.
       .places = {{.name = "amount", .left_out_by = "all"}, {.name = "code", .held_codes = true}},
       .text = "Takes <amount> of the currency <code> from the wallet, and prints the amount held "
               "before and after. Selling more than is held is refused; a holding sold down to 0 "
               "stays in the wallet.",
       .options = {{.name = "all",
                    .summary = "sell the whole holding",
                    .text = "Removes the holding of the currency, whatever its amount: "
                            "give the code alone, as in `vy sell --all btc`."}}},
      {.full_name = "reset",
       .text = "Without options, puts both back to their defaults: a profile with the name "
               "Chief, no token and the base currency GBP, and an empty wallet.",
       .options = {{.name = "profile-only",
                    .summary = "reset the profile alone",
                    .text = "Resets the profile alone; given with `--wallet-only`, "
                            "it still resets the profile alone."},
                   {.name = "wallet-only",
                    .summary = "reset the wallet alone",
                    .text = "Resets the wallet alone."}}},
      {.full_name = "help",
       .arguments = "[<command>]",
       .text = "Every command has its own help too: `vy get help`, `vy buy --help`, "
               "`vy set name h`."},
  };
  return *notes;
}

// Appends to `noted` without clearing it, and on failure leaves the pairs matched so far in it, so
// callers pass an empty vector and use it only on success.
Error MatchNotes(const cli::Application& application, const std::vector<CommandNote>& notes,
                 std::vector<NotedCommand>* noted) {
  std::vector<std::pair<std::string, const cli::Command*>> flat;
  Flatten(application.commands, "", &flat);
  // The help command is not part of application.commands, so it is added by hand, after the rest,
  // which makes it the last pair.
  flat.emplace_back(cli::HelpCommand().name, &cli::HelpCommand());
  std::map<std::string, const CommandNote*> by_name;
  for (const CommandNote& note : notes) by_name[note.full_name] = &note;
  for (const auto& [full_name, command] : flat) {
    auto found = by_name.find(full_name);
    if (found == by_name.end()) return Error::Failure("no note on the command " + full_name);
    // The pointer is copied out first because the erase below invalidates `found`.
    const CommandNote* note = found->second;
    // Besides leaving only unclaimed notes for the check at the end, this makes a second command
    // with the same full name fail, since its note is already gone.
    by_name.erase(found);
    if (Error error = MatchOptions(full_name, *command, *note); !error.ok()) return error;
    if (Error error = MatchPlaces(full_name, *command, *note); !error.ok()) return error;
    noted->push_back({full_name, command, note});
  }
  // Reached only when every command has found its note, so a misspelled name in a note is usually
  // reported above, as a command without a note.
  if (!by_name.empty()) {
    return Error::Failure("a note names the command " + by_name.begin()->first +
                          ", which the table does not have");
  }
  return Error();
}

}  // namespace vy::docs
