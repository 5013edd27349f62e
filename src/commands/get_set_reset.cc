/*
 * Carries out the get, set and reset commands on the profile and wallet files. The get functions
 * print through the context's write_line; the others print nothing and pass the result of each
 * save through WarnIfNotDurable, so a save whose folder could not be synced counts as done, with a
 * warning.
 */
#include "commands/get_set_reset.h"

#include "store/wallet.h"
#include "text/number_form.h"

namespace vy::commands {
namespace {

std::string FirstArgument(const std::vector<std::string>& arguments) {
  return arguments.empty() ? std::string() : arguments.front();
}

}  // namespace

Error GetProfile(const Context& context, const store::Profile& profile) {
  context.write_line(profile.String() + "\n");
  return Error();
}

Error GetWallet(const Context& context) {
  store::Wallet wallet;
  // The whole wallet is read before the first line is printed, so a wallet that fails to load
  // prints nothing.
  if (Error error = wallet.GetFromJsonFile(context.data_files); !error.ok()) return error;
  for (const auto& [currency, amount] : wallet.holdings) {
    context.write_line(currency + ": " + text::FormatFixed(amount, 2) + "\n");
  }
  return Error();
}

Error SetToken(const Context& context, store::Profile* profile,
               const std::vector<std::string>& arguments) {
  return WarnIfNotDurable(context,
                          profile->SetTokenAndSave(context.data_files, FirstArgument(arguments)));
}

Error SetCurrency(const Context& context, store::Profile* profile,
                  const std::vector<std::string>& arguments) {
  return WarnIfNotDurable(
      context, profile->SetCurrencyAndSave(context.data_files, FirstArgument(arguments)));
}

Error SetName(const Context& context, store::Profile* profile,
              const std::vector<std::string>& arguments) {
  return WarnIfNotDurable(context,
                          profile->SetNameAndSave(context.data_files, FirstArgument(arguments)));
}

Error Reset(const Context& context, const store::Profile& profile, ResetTarget target) {
  if (target != ResetTarget::kWallet) {
    // A profile that is written but not durable comes back as success here, so kBoth still goes on
    // to the wallet.
    if (Error error = WarnIfNotDurable(
            context, profile.Reset(context.data_files, store::DefaultProfile(context.start_time)));
        !error.ok()) {
      return error;
    }
    if (target == ResetTarget::kProfile) return Error();
  }
  return WarnIfNotDurable(context, store::Wallet().Reset(context.data_files));
}

}  // namespace vy::commands
