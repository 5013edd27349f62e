#ifndef VY_TESTS_SUPPORT_REPORT_SCENARIO_H_
#define VY_TESTS_SUPPORT_REPORT_SCENARIO_H_

// What the report's unit tests share: a price source answering from
// memory, and a profile and wallet on disk to report on.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/timestamp.h"
#include "commands/report.h"
#include "prices/price_source.h"
#include "store/profile.h"
#include "tests/support/files.h"
#include "tests/support/home_data_files.h"
#include "tests/support/temporary_home.h"

namespace vy::test_support {

// A point in time from its RFC 3339 text.
inline Timestamp At(const std::string& rfc3339) {
  Timestamp time;
  EXPECT_TRUE(ParseRfc3339(rfc3339, &time).ok()) << rfc3339;
  return time;
}

// Answers from memory, in the order asked or in `answer_order`, on the
// calling thread as the real source does.
class FakePriceSource : public prices::PriceSource {
 public:
  void PrefetchRates(const std::vector<std::string>& currencies) override {
    calls.push_back("prefetch");
    prefetched = currencies;
  }

  Error GetFiatExchangeRate(const std::string& token, const std::string& base_currency,
                            double* rate) override {
    calls.push_back("rate");
    ++fiat_calls;
    asked_with = {token, base_currency};
    if (while_rate_awaited) while_rate_awaited();
    if (!exchange_rate_error.ok()) return exchange_rate_error;
    *rate = exchange_rate;
    return Error();
  }

  Error GetRates(const std::vector<std::string>& currencies,
                 const prices::RateArrived& rate_arrived) override {
    calls.push_back("rates");
    asked = currencies;
    if (while_waiting) while_waiting();
    for (const std::string& currency : answer_order.empty() ? currencies : answer_order) {
      if (currency == failing_currency) return lookup_error;
      rate_arrived(currency, rates.at(currency));
    }
    return Error();
  }

  double exchange_rate = 0.8;
  Error exchange_rate_error;
  std::map<std::string, prices::Rate> rates = {{"BTC", {"BTC", 30000}}, {"ETH", {"ETH", 2000}}};
  std::vector<std::string> answer_order;
  std::string failing_currency;
  Error lookup_error;
  std::function<void()> while_rate_awaited;  // what other runs do while the rate is awaited
  std::function<void()> while_waiting;       // what other runs do while the prices are awaited
  int fiat_calls = 0;
  std::vector<std::string> asked_with;  // the rate's token and base currency
  std::vector<std::string> prefetched;
  std::vector<std::string> asked;
  std::vector<std::string> calls;  // "prefetch", "rate", "rates", in order
};

// Ada's profile and wallet on disk, ready for a report: GBP, a
// last check of 14000 at 09:15:00, 0.5 BTC and 2 ETH.
class ReportScenario {
 public:
  ReportScenario() {
    home_.MakeDataDirectory();
    profile = AdasProfile(home_);
    profile.LastCheckedTime = At("2024-03-04T09:15:00+01:00");
    profile.LastCheckedAmount = 14000;
    SaveProfile();
    WriteFile(home_.WalletPath(), R"({"BTC":0.5,"ETH":2})");
  }

  void SaveProfile() { EXPECT_TRUE(profile.Reset(files(), profile).ok()); }

  Error Run(const std::string& now = "2024-03-05T14:03:07+01:00") { return Run(At(now)); }

  // A report whose clock reads `now`, which need not be a time a file can hold.
  Error Run(const Timestamp& now) {
    commands::Context context{files()};
    context.clock = [now] { return now; };
    context.write_line = [this](std::string_view text) { writes.emplace_back(text); };
    return commands::Report(context, &profile, &prices);
  }

  std::string Output() const {
    std::string output;
    for (const std::string& text : writes) output += text;
    return output;
  }

  std::string ProfileText() const { return ReadFile(home_.ProfilePath()); }

  // The profile file after a save of `amount` at 14:03:07.
  std::string SavedProfile(const std::string& amount, const std::string& name = "Ada") const {
    return R"({"name":")" + name + R"(","token":"t0ken","baseCurrency":"GBP","fileUrl":")" +
           JsonEscaped(home_.ProfilePathAsVyNamesIt()) +
           R"(","lastCheckedTime":"2024-03-05T14:03:07+01:00","lastCheckedAmount":)" + amount + "}";
  }

  const TemporaryHome& home() const { return home_; }
  store::DataFiles files() const { return DataFilesIn(home_); }

  store::Profile profile;
  FakePriceSource prices;
  std::vector<std::string> writes;

 private:
  TemporaryHome home_;
};

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_REPORT_SCENARIO_H_
