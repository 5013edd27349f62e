#ifndef VY_COMMANDS_REPORT_TEST_SCENARIO_H_
#define VY_COMMANDS_REPORT_TEST_SCENARIO_H_

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/timestamp.h"
#include "commands/report.h"
#include "platform/test_home.h"
#include "prices/price_source.h"
#include "store/profile.h"

namespace vy::commands {

// What a report prints for a profile without a token.
inline const std::string kWelcome =
    "Hello and welcome. To use vy please set your currency api token.\n"
    "You can get one for free at https://app.currencyapi.com/register\n"
    "Then run `vy set token <your token>`\n";

// For the report's tests: a point in time from its RFC 3339 text.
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

  Error GetFiatExchangeRate(double* rate) override {
    calls.push_back("rate");
    ++fiat_calls;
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
  std::vector<std::string> prefetched;
  std::vector<std::string> asked;
  std::vector<std::string> calls;  // "prefetch", "rate", "rates", in order
};

// Ada's profile and wallet on disk, ready for a report: GBP, a
// last check of 14000 at 09:15:00, 0.5 BTC and 2 ETH.
class Scenario {
 public:
  Scenario() {
    home_.MakeDataDirectory();
    profile.Name = "Ada";
    profile.Token = "t0ken";
    profile.BaseCurrency = "GBP";
    profile.FileUrl = home_.ProfilePath();
    profile.LastCheckedTime = At("2024-03-04T09:15:00+01:00");
    profile.LastCheckedAmount = 14000;
    SaveProfile();
    platform::TestHome::Write(home_.WalletPath(), R"({"BTC":0.5,"ETH":2})");
  }

  void SaveProfile() { EXPECT_TRUE(profile.Reset(profile).ok()); }

  Error Run(const std::string& now = "2024-03-05T14:03:07+01:00") {
    ReportSettings settings;
    settings.clock = [time = At(now)] { return time; };
    settings.write_line = [this](std::string_view text) { writes.emplace_back(text); };
    return Report(profile, prices, settings);
  }

  std::string Output() const {
    std::string output;
    for (const std::string& text : writes) output += text;
    return output;
  }

  std::string ProfileText() const { return platform::TestHome::Read(home_.ProfilePath()); }

  // The profile file after a save of `amount` at 14:03:07.
  std::string SavedProfile(const std::string& amount, const std::string& name = "Ada") const {
    return R"({"name":")" + name + R"(","token":"t0ken","baseCurrency":"GBP","fileUrl":")" +
           home_.ProfilePathInJson() +
           R"(","lastCheckedTime":"2024-03-05T14:03:07+01:00","lastCheckedAmount":)" + amount + "}";
  }

  const platform::TestHome& home() const { return home_; }

  store::Profile profile;
  FakePriceSource prices;
  std::vector<std::string> writes;

 private:
  platform::TestHome home_;
};

}  // namespace vy::commands

#endif  // VY_COMMANDS_REPORT_TEST_SCENARIO_H_
