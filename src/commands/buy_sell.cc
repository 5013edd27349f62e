#include "commands/buy_sell.h"

#include "base/upper_case.h"
#include "platform/console.h"
#include "platform/files.h"
#include "store/wallet.h"
#include "text/amount.h"
#include "text/number_form.h"

namespace vy::commands {
namespace {

std::string ArgumentOrEmpty(const std::vector<std::string>& arguments, size_t index) {
  return index < arguments.size() ? arguments[index] : std::string();
}

// The amount to trade: a number in an accepted form, and not below zero.
Error ReadAmount(const std::string& text, double* amount) {
  if (Error error = text::ParseAmount(text, amount); !error.ok()) return error;
  if (*amount < 0) return Error::Failure("amount must be positive");
  return Error();
}

// Loads the wallet, lets `change` alter the holding of `currency` (an entry
// that was missing starts at 0), writes the wallet back and prints both
// holdings. The data directory stays locked throughout, so that runs at the
// same moment never lose each other's changes.
template <typename Change>
Error ChangeHolding(const std::string& currency, const std::string& walletURL, Change change) {
  const platform::DirectoryLock lock(platform::DirectoryOf(walletURL));
  store::Wallet wallet;
  if (Error error = wallet.GetFromJsonFile(lock); !error.ok()) return error;
  const double previous = wallet.holdings[currency];
  if (Error error = change(&wallet.holdings); !error.ok()) return error;
  if (Error error = wallet.WriteTo(lock, walletURL); !error.ok()) return error;
  const auto held = wallet.holdings.find(currency);
  const double now = held == wallet.holdings.end() ? 0 : held->second;
  platform::WriteStandardOutput("Previous holdings of " + currency + " : " +
                                text::FormatDefault(previous) + "\n");
  platform::WriteStandardOutput("New holdings of " + currency + " : " + text::FormatDefault(now) +
                                "\n");
  return Error();
}

}  // namespace

Error Buy(const std::vector<std::string>& arguments, bool set, const std::string& walletURL) {
  const std::string amount = ArgumentOrEmpty(arguments, 0);
  const std::string currency = ToUpper(ArgumentOrEmpty(arguments, 1));
  if (amount.empty() || currency.empty()) {
    return Error::Failure("please specify an amount and currency");
  }
  return ChangeHolding(currency, walletURL, [&](json::NumberMap* holdings) {
    double bought;
    if (Error error = ReadAmount(amount, &bought); !error.ok()) return error;
    double& held = (*holdings)[currency];
    held = set ? bought : bought + held;
    return Error();
  });
}

Error Sell(const std::vector<std::string>& arguments, bool all, const std::string& walletURL) {
  const std::string amount = ArgumentOrEmpty(arguments, 0);
  const std::string currency = ToUpper(ArgumentOrEmpty(arguments, all ? 0 : 1));
  if (currency.empty()) return Error::Failure("please specify a currency");
  if (amount.empty() && !all) return Error::Failure("please specify an amount");
  return ChangeHolding(currency, walletURL, [&](json::NumberMap* holdings) {
    if (all) {
      holdings->erase(currency);
      return Error();
    }
    double sold;
    if (Error error = ReadAmount(amount, &sold); !error.ok()) return error;
    double& held = (*holdings)[currency];
    if (sold > held) return Error::Failure("you do not have enough " + currency + " to sell");
    held -= sold;
    return Error();
  });
}

}  // namespace vy::commands
