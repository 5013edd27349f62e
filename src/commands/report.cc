#include "commands/report.h"

#include <cmath>
#include <vector>

#include "commands/banner.h"
#include "prices/services.h"
#include "store/wallet.h"
#include "text/number_form.h"
#include "text/time_of_day.h"

namespace vy::commands {
namespace {

std::string GreetingFor(int hour) {
  if (hour < 12) return "Good morning";
  if (hour < 18) return "Good afternoon";
  return "Good evening";
}

std::vector<std::string> CurrenciesOf(const store::Wallet& wallet) {
  std::vector<std::string> currencies;
  for (const auto& holding : wallet.holdings) currencies.push_back(holding.first);
  return currencies;
}

std::string Money(const std::string& fiat_symbol, double amount) {
  return fiat_symbol + text::FormatFixed(amount, 2);
}

}  // namespace

Error Report(const Context& context, store::Profile* profile, prices::PriceSource* prices) {
  const auto& write_line = context.write_line;
  if (profile->Token.empty()) {
    write_line("Hello and welcome. To use vy please set your currency api token.\n");
    write_line(std::string("You can get one for free at ") + prices::kFiatApiSignUpUrl + "\n");
    write_line("Then run `vy set token <your token>`\n");
    return Error();
  }
  const std::string fiat_symbol = profile->GetFiatSymbol();
  const std::string greeting = GreetingFor(context.clock().Civil().hour);
  write_line(BannerLine());
  write_line(greeting + " " + profile->Name + ", let's check your crypto on this fine day.\n\n");

  // The prices are asked for while the rate is on its way, from the wallet
  // as it stands now: only read, never created, and only a guess. What
  // counts is the wallet loaded once the rate has come.
  if (store::Wallet early; early.PeekFromJsonFile(context.data_files).ok()) {
    prices->PrefetchRates(CurrenciesOf(early));
  }
  // The rate is asked for with the token and base currency that the
  // profile file holds now, so that a change made since start-up counts.
  // The file's own failure would only repeat its path.
  store::Profile on_disk;
  if (Error error = on_disk.PeekFromJsonFile(context.data_files); !error.ok()) {
    return Error::Failure(error.IsCorruption()
                              ? "error unmarshalling profile.json so cannot get API token"
                              : "error reading profile.json so cannot get API token");
  }
  double exchange_rate = 0;
  if (Error error =
          prices->GetFiatExchangeRate(on_disk.Token, on_disk.BaseCurrency, &exchange_rate);
      !error.ok()) {
    return error;
  }
  store::Wallet wallet;
  if (Error error = wallet.GetFromJsonFile(context.data_files); !error.ok()) return error;

  const std::vector<std::string> currencies = CurrenciesOf(wallet);
  // The price source calls back on this thread, one answer at a time, so
  // the running total needs no lock. It grows in the order the answers
  // arrive, which can change its lowest bits from run to run.
  double total_worth = 0;
  const auto add_holding = [&](const std::string& currency, const prices::Rate& rate) {
    const auto held = wallet.holdings.find(currency);
    if (held == wallet.holdings.end()) return;  // not a code this report asked for
    const double worth = (rate.Price * held->second) * exchange_rate;
    const double coin_price = rate.Price * exchange_rate;
    write_line("You have " + Money(fiat_symbol, worth) + " worth of " + currency + " (" +
               text::FormatFixed(coin_price, 5) + " per " + rate.Currency + ")\n");
    total_worth = worth + total_worth;
  };
  if (!currencies.empty()) {
    if (Error error = prices->GetRates(currencies, add_holding); !error.ok()) return error;
  }

  write_line("\nTotal: " + Money(fiat_symbol, total_worth) + " at " +
             text::FormatTimeOfDay(context.clock()) + "\n");
  const double last_amount = profile->LastCheckedAmount;
  if (last_amount != 0) {
    const double percent = (total_worth - last_amount) / last_amount * 100;
    write_line("This is " + Money(fiat_symbol, std::fabs(total_worth - last_amount)) + " (" +
               text::FormatFixed(percent, 2) + "%) " + (percent > 0 ? "more" : "less") +
               " than when you last checked at " + text::FormatTimeOfDay(profile->LastCheckedTime) +
               "\n");
  }
  // The report has done its job by now; a profile that cannot be saved
  // only means the next report compares with an older total.
  (void)profile->SetLastCheckedAndSave(context.data_files, context.clock(), total_worth);
  return Error();
}

}  // namespace vy::commands
