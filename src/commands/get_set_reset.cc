/*
 * Carries out the get, set and reset commands by handing the work to the profile and wallet stores
 * and returning their errors unchanged.
 */
#include "commands/get_set_reset.h"

#include "platform/console.h"
#include "store/wallet.h"
#include "text/number_form.h"

namespace vy::commands {
namespace {

std::string FirstArgument(const std::vector<std::string>& arguments) {
  return arguments.empty() ? std::string() : arguments.front();
}

}  // namespace

Error GetProfile(const store::Profile& profile) {
  platform::WriteStandardOutput(profile.String() + "\n");
  return Error();
}

Error GetWallet() {
  store::Wallet wallet;
  // The whole wallet is loaded before the first line is printed, so a failed load prints no
  // holdings.
  if (Error error = wallet.GetFromJsonFile(); !error.ok()) return error;
  for (const auto& [currency, amount] : wallet.holdings) {
    platform::WriteStandardOutput(currency + ": " + text::FormatFixed(amount, 2) + "\n");
  }
  return Error();
}

Error SetToken(store::Profile* profile, const std::vector<std::string>& arguments) {
  return profile->SetTokenAndSave(FirstArgument(arguments));
}

Error SetCurrency(store::Profile* profile, const std::vector<std::string>& arguments) {
  return profile->SetCurrencyAndSave(FirstArgument(arguments));
}

Error SetName(store::Profile* profile, const std::vector<std::string>& arguments) {
  return profile->SetNameAndSave(FirstArgument(arguments));
}

Error Reset(const store::Profile& profile, bool profile_only, bool wallet_only) {
  // Only wallet_only on its own skips the profile. With neither option the profile is written
  // first and control goes on to the wallet; with both, the inner return ends the work before it.
  if (profile_only || !wallet_only) {
    if (Error error = profile.Reset(store::DefaultProfile); !error.ok()) return error;
    if (profile_only) return Error();
  }
  return store::Wallet().Reset();
}

}  // namespace vy::commands
