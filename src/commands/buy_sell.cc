#include "commands/buy_sell.h"

#include <functional>

#include "base/quote.h"
#include "base/upper_case.h"
#include "base/utf8.h"
#include "store/wallet.h"
#include "text/amount.h"
#include "text/number_form.h"

namespace vy::commands {
namespace {

std::string ArgumentOrEmpty(const std::vector<std::string>& arguments, size_t index) {
  return index < arguments.size() ? arguments[index] : std::string();
}

// A code is a key of the wallet file, whose JSON holds text only: bytes
// that are not UTF-8 would be stored as U+FFFD there, so that two
// different codes would merge into one holding on the next load.
Error CheckCurrency(const std::string& currency) {
  if (!IsValidUtf8(currency)) return Error::Failure("currency must be valid UTF-8");
  return Error();
}

// The amount to trade: a number in an accepted form, and not below zero.
Error ReadAmount(const std::string& text, double* amount) {
  if (Error error = text::ParseAmount(text, amount); !error.ok()) return error;
  if (*amount < 0) return Error::Failure("amount must be positive");
  return Error();
}

// Lets `change` alter the holding of `currency` in the wallet file (an
// entry that was missing starts at 0 and stays, even when `change` leaves
// it alone) and prints both holdings once the wallet is saved, even where a
// power cut may still take the save back.
Error ChangeHolding(const Context& context, const std::string& currency,
                    const std::function<Error(json::NumberMap* holdings)>& change) {
  store::Wallet wallet;
  double previous = 0;
  const Error error = wallet.ChangeAndSave(context.data_files, [&](json::NumberMap* holdings) {
    previous = (*holdings)[currency];
    return change(holdings);
  });
  if (!error.ok() && !error.IsNotDurable()) return error;
  const auto held = wallet.holdings.find(currency);
  const double now = held == wallet.holdings.end() ? 0 : held->second;
  context.write_line("Previous holdings of " + currency + " : " + text::FormatDefault(previous) +
                     "\n");
  context.write_line("New holdings of " + currency + " : " + text::FormatDefault(now) + "\n");
  return WarnIfNotDurable(context, error);
}

}  // namespace

Error Buy(const Context& context, const std::vector<std::string>& arguments, Purchase purchase) {
  const std::string amount = ArgumentOrEmpty(arguments, 0);
  const std::string currency = ToUpper(ArgumentOrEmpty(arguments, 1));
  if (amount.empty() || currency.empty()) {
    return Error::Failure("please specify an amount and currency");
  }
  if (Error error = CheckCurrency(currency); !error.ok()) return error;
  return ChangeHolding(context, currency, [&](json::NumberMap* holdings) {
    double bought;
    if (Error error = ReadAmount(amount, &bought); !error.ok()) return error;
    double& held = (*holdings)[currency];
    held = purchase == Purchase::kSetHolding ? bought : bought + held;
    return Error();
  });
}

Error Sell(const Context& context, const std::vector<std::string>& arguments, Sale sale) {
  const bool all = sale == Sale::kWholeHolding;
  const std::string amount = ArgumentOrEmpty(arguments, 0);
  const std::string currency = ToUpper(ArgumentOrEmpty(arguments, all ? 0 : 1));
  if (currency.empty()) return Error::Failure("please specify a currency");
  if (amount.empty() && !all) return Error::Failure("please specify an amount");
  if (Error error = CheckCurrency(currency); !error.ok()) return error;
  return ChangeHolding(context, currency, [&](json::NumberMap* holdings) {
    if (all) {
      holdings->erase(currency);
      return Error();
    }
    double sold;
    if (Error error = ReadAmount(amount, &sold); !error.ok()) return error;
    double& held = (*holdings)[currency];
    if (sold > held) {
      return Error::Failure("you do not have enough " + Abridged(currency) + " to sell");
    }
    held -= sold;
    return Error();
  });
}

}  // namespace vy::commands
