// Ticker lookups started while the exchange rate is awaited, on the same
// client: what arrives early is held until GetRates asks for it.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "prices/service_price_source.h"
#include "tests/support/price_services_double.h"

namespace vy::prices {
namespace {

using namespace test_support;

constexpr char kFiatPath[] = "/v3/latest";
constexpr char kRateAnswer[] = R"({"data":{"GBP":{"value":0.8}}})";

std::string TickerPath(const std::string& code) { return "/api/ticker/" + code + "/USD"; }

class PrefetchTest : public testing::Test {
 protected:
  // Prefetches `early`, gets the rate, then asks GetRates for `wanted`
  // when the rate came. Returns GetRates' error, or the rate's.
  Error Run(const std::vector<std::string>& early, const std::vector<std::string>& wanted) {
    ServicePriceSource source([this](std::string_view line) { output_ += line; });
    source.PrefetchRates(early);
    double rate = 0;
    if (Error error = source.GetFiatExchangeRate("t0ken", "GBP", &rate); !error.ok()) {
      return error;
    }
    EXPECT_EQ(rate, 0.8);
    rate_came_ = services_.FirstTime("answering", kFiatPath);
    return source.GetRates(
        wanted, [this](const std::string& currency, const Rate&) { arrived_.push_back(currency); });
  }

  // How often the double was asked for `code`'s price.
  int TimesAskedFor(const std::string& code) const {
    int count = 0;
    // The comparison adds 1 for an exact match and 0 otherwise. Expecting 1 again in each case of
    // a table relies on SetRoutes starting a new list of requests.
    for (const std::string& request : services_.Requests()) count += request == TickerPath(code);
    return count;
  }

  PriceServicesDouble& services_ = SharedDouble();
  std::vector<std::string> arrived_;
  std::string output_;
  double rate_came_ = -1;
};

// AAA answers at once, BBB after 400 ms and the rate after 800 ms, so both outcomes are held when
// GetRates starts. BBB is queued first, so receiving AAA before BBB shows that the order of
// arrival counts, not the order of queueing.
TEST_F(PrefetchTest, HoldsWhatArrivesBeforeTheRateAndCountsItInArrivalOrder) {
  services_.SetRoutes({
      // Each delay leaves room for a further TLS handshake, which takes
      // hundreds of milliseconds under the sanitizers on a busy machine.
      {kFiatPath, Route::Answer(kRateAnswer).AfterDelay(800)},
      {TickerPath("BBB"), Route::Answer(R"({"ask":2})").AfterDelay(400)},
      {TickerPath("AAA"), Route::Answer(R"({"ask":1})")},
  });
  Error error = Run({"BBB", "AAA"}, {"AAA", "BBB"});
  ASSERT_TRUE(error.ok()) << error.text();
  EXPECT_EQ(arrived_, (std::vector<std::string>{"AAA", "BBB"}));
  for (const std::string code : {"AAA", "BBB"}) {
    EXPECT_EQ(TimesAskedFor(code), 1) << code;
    const double asked = services_.FirstTime("arrived", TickerPath(code));
    // A negative time would pass the comparison with rate_came_ below, so it is ruled out first.
    EXPECT_GE(asked, 0) << code;
    EXPECT_LT(asked, rate_came_) << code << " was not asked for while the rate was awaited";
  }
  EXPECT_EQ(output_, "");
}

TEST_F(PrefetchTest, GetRatesDecidesWhatCounts) {
  const struct {
    const char* name;
    std::vector<std::string> early;
    std::vector<std::string> wanted;
    std::string error;
    std::vector<std::string> arrived;
    std::map<std::string, int> times_asked;
  } cases[] = {
      {"a code sold off meanwhile is dropped",
       {"AAA", "BBB"},
       {"AAA"},
       "",
       {"AAA"},
       {{"AAA", 1}, {"BBB", 1}}},
      {"a code bought meanwhile is asked for then",
       {"AAA"},
       {"AAA", "CCC"},
       "",
       {"AAA", "CCC"},
       {{"AAA", 1}, {"CCC", 1}}},
      {"a lookup still under way when the rate comes goes on",
       {"SLO"},
       {"SLO"},
       "",
       {"SLO"},
       {{"SLO", 1}}},
      {"a failure held before the rate ends the call where it stands",
       {"BAD", "AAA"},
       {"AAA", "BAD"},
       "API returned status code 404",
       {"AAA"},
       {{"AAA", 1}, {"BAD", 1}}},
      {"a failure held for a code sold off is dropped",
       {"AAA", "BAD"},
       {"AAA"},
       "",
       {"AAA"},
       {{"AAA", 1}, {"BAD", 1}}},
      {"a failure that comes after the rate for a code sold off is dropped",
       {"AAA", "SLB"},
       {"AAA"},
       "",
       {"AAA"},
       {{"AAA", 1}, {"SLB", 1}}},
      {"a price that comes after the rate for a code sold off is dropped",
       {"AAA", "SLO"},
       {"AAA"},
       "",
       {"AAA"},
       {{"AAA", 1}, {"SLO", 1}}},
      {"a code too short to ask for stops the early lookups",
       {"AA", "AAA"},
       {"AAA"},
       "",
       {"AAA"},
       {{"AAA", 1}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    services_.SetRoutes({
        {kFiatPath, Route::Answer(kRateAnswer).AfterDelay(800)},
        {TickerPath("AAA"), Route::Answer(R"({"ask":1})")},
        {TickerPath("BBB"), Route::Answer(R"({"ask":2})")},
        {TickerPath("CCC"), Route::Answer(R"({"ask":3})")},
        {TickerPath("SLO"), Route::Answer(R"({"ask":4})").AfterDelay(1600)},
        {TickerPath("BAD"), Route::Answer("", 404).AfterDelay(100)},
        {TickerPath("SLB"), Route::Answer("", 404).AfterDelay(1600)},
    });
    arrived_.clear();
    EXPECT_EQ(Run(test.early, test.wanted).text(), test.error);
    EXPECT_EQ(arrived_, test.arrived);
    for (const auto& [code, times] : test.times_asked) {
      EXPECT_EQ(TimesAskedFor(code), times) << code;
    }
    EXPECT_EQ(TimesAskedFor("AA"), 0);
  }
}

// The 200 ms delay gives both ticker answers time to come in first. Run then returns the rate's
// 500 without calling GetRates, so neither AAA's price nor BAD's 404 surfaces.
TEST_F(PrefetchTest, AFailedRateShowsNothingOfThePricesThatCame) {
  services_.SetRoutes({
      {kFiatPath, Route::Answer("", 500).AfterDelay(200)},
      {TickerPath("AAA"), Route::Answer(R"({"ask":1})")},
      {TickerPath("BAD"), Route::Answer("", 404)},
  });
  EXPECT_EQ(Run({"AAA", "BAD"}, {"AAA", "BAD"}).text(), "API returned status code 500");
  EXPECT_TRUE(arrived_.empty());
  EXPECT_EQ(TimesAskedFor("AAA"), 1);
  EXPECT_EQ(output_, "");
}

}  // namespace
}  // namespace vy::prices
