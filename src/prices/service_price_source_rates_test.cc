// The ticker half of ServicePriceSource: GetRates.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "prices/service_price_source.h"
#include "tests/support/price_services_double.h"

namespace vy::prices {
namespace {

using namespace test_support;

// Keeps the caller's code beside the rate because the two can name different currencies: a lookup
// of "xbt" may come back with Currency "BTC".
struct Arrival {
  std::string currency;  // as the caller gave it
  Rate rate;
};

class TickerRatesTest : public testing::Test {
 protected:
  // Builds a new source for each call, so no lookup state carries over. arrivals_ does carry over,
  // and a test that counts arrivals per lookup has to clear it. No profile file is set up, as
  // these lookups run without one.
  Error Lookup(const std::vector<std::string>& currencies) {
    ServicePriceSource source([this](std::string_view line) { output_ += line; });
    return source.GetRates(currencies, [this](const std::string& currency, const Rate& rate) {
      arrivals_.push_back({currency, rate});
    });
  }

  PriceServicesDouble& services_ = SharedDouble();
  std::vector<Arrival> arrivals_;
  std::string output_;
};

// The letters of "\xC3\xA9" are upper-cased as UTF-8, giving C3 89, and then percent-encoded byte
// by byte. In "../eth?x" the slash becomes %2F and the question mark %3F, so the code can neither
// climb out of the ticker path nor start a query. Rate.Currency is the name in the answer when
// there is one ("BTC" for "xbt"), and the upper-cased code when it is absent or null.
TEST_F(TickerRatesTest, AsksForEachCodeUpperCasedAndEncodedAsOnePathSegment) {
  const struct {
    std::string code;
    std::string path;  // as the service sees it
    std::string body;
    std::string currency;
    double price;
  } cases[] = {
      {"btc", "/api/ticker/BTC/USD", R"({"ask":42000.5,"bid":41999})", "BTC", 42000.5},
      {"doge", "/api/ticker/DOGE/USD", R"({"ask":0.08,"currency":null})", "DOGE", 0.08},
      {"\xC3\xA9\xC3\xA9", "/api/ticker/%C3%89%C3%89/USD", R"({"ask":2})", "\xC3\x89\xC3\x89", 2},
      {"../eth?x", "/api/ticker/..%2FETH%3FX/USD", R"({"ask":3})", "../ETH?X", 3},
      {"xbt", "/api/ticker/XBT/USD", R"({"currency":"BTC","ask":5e4})", "BTC", 50000},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.code);
    services_.SetRoutes({{row.path, Route::Answer(row.body)}});
    arrivals_.clear();
    Error error = Lookup({row.code});
    EXPECT_TRUE(error.ok()) << error.text();
    EXPECT_EQ(services_.Requests(), std::vector<std::string>{row.path});
    // Must stop the test on failure, because the lines below read the first element.
    ASSERT_EQ(arrivals_.size(), 1u);
    EXPECT_EQ(arrivals_[0].currency, row.code);
    EXPECT_EQ(arrivals_[0].rate.Currency, row.currency);
    EXPECT_EQ(arrivals_[0].rate.Price, row.price);
  }
  EXPECT_EQ(output_, "");
}

// The limit counts bytes, not letters: "\xC3\xA9" is one letter of two bytes and is refused, while
// two of them make four bytes and are looked up in the test above. In {"btc", "x"} the bad code
// comes last, yet "btc" must not be sent either.
TEST_F(TickerRatesTest, RefusesACodeShorterThanThreeBytesBeforeSendingAnything) {
  services_.SetRoutes({{"/api/ticker/BTC/USD", Route::Answer(R"({"ask":1})")}});
  for (const std::vector<std::string>& codes :
       {std::vector<std::string>{"bt"}, {"btc", "x"}, {""}, {"\xC3\xA9"}}) {
    // The last code of each list is the one that is too short.
    SCOPED_TRACE(codes.back());
    EXPECT_EQ(Lookup(codes).text(), "currency must be 3 characters long");
  }
  // The routes are set once, before the loop, so this list covers all the calls. BTC has a route,
  // so a request sent too early would be answered and also show up in arrivals_.
  EXPECT_EQ(services_.Requests(), std::vector<std::string>{});
  EXPECT_TRUE(arrivals_.empty());
}

TEST_F(TickerRatesTest, FailsOnAnAnswerThatHoldsNoUsablePrice) {
  const struct {
    Route route;
    std::string error;
  } cases[] = {
      {Route::Answer(R"({"ask":1})", 404), "API returned status code 404"},
      {Route::Answer("", 503), "API returned status code 503"},
      {Route::Answer(""), "unexpected end of JSON input"},
      {Route::Answer("{\"ask\":1,}"),
       "invalid character '}' looking for beginning of object key string"},
      {Route::Answer(R"({"ask":"1"})"),
       "json: cannot read string into field Rate.ask of type number"},
      {Route::Answer(R"([{"ask":1}])"), "json: cannot read array into record Rate"},
      {Route::Answer("7"), "json: cannot read number 7 into record Rate"},
      {Route::Answer(R"({"bid":1})"), "the ticker answer holds no ask price for BTC"},
      {Route::Answer(R"({"ask":null})"), "the ticker answer holds no ask price for BTC"},
      {Route::Answer("null"), "the ticker answer holds no ask price for BTC"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.route.body);
    services_.SetRoutes({{"/api/ticker/BTC/USD", row.route}});
    EXPECT_EQ(Lookup({"btc"}).text(), row.error);
  }
  // A body that broke off is no price, though what came reads as one: the
  // failure is the request's, not the JSON reader's.
  services_.SetRoutes({{"/api/ticker/BTC/USD", Route::Answer(R"({"ask":1})").CutShort()}});
  const std::string broken = Lookup({"btc"}).text();
  EXPECT_TRUE(IsFailedRequest(broken, services_.BaseUrl() + "/api/ticker/BTC/USD")) << broken;
  EXPECT_TRUE(arrivals_.empty());
  EXPECT_EQ(output_, "");
}

// The codes run from C100 to C119 and their prices from 0 to 19, so a price can be checked from
// its code alone, whatever the order of arrival: C107 must cost 107 - 100 = 7. C100 costs 0, which
// is accepted because the service sent it. The 300 ms delay keeps requests open long enough to
// overlap.
TEST_F(TickerRatesTest, RunsAllLookupsAtTheSameTime) {
  std::map<std::string, Route> routes;
  std::vector<std::string> codes;
  for (int index = 0; index < 20; ++index) {
    // Appended, not prefixed: mingw-w64's GCC 12 warns falsely (-Wrestrict)
    // on a literal put before a temporary string.
    std::string code = "C";
    code += std::to_string(100 + index);
    codes.push_back(code);
    routes["/api/ticker/" + code + "/USD"] =
        Route::Answer("{\"ask\":" + std::to_string(index) + "}").AfterDelay(300);
  }
  services_.SetRoutes(routes);
  Error error = Lookup(codes);
  EXPECT_TRUE(error.ok()) << error.text();
  ASSERT_EQ(arrivals_.size(), codes.size());
  for (const Arrival& arrival : arrivals_) {
    EXPECT_EQ(arrival.rate.Price, std::stoi(arrival.currency.substr(1)) - 100) << arrival.currency;
  }
  EXPECT_EQ(services_.Requests().size(), codes.size());
  // Asks only for some overlap, as how many requests are open together depends on timing.
  EXPECT_GT(services_.MaximumInFlight(), 1);
}

TEST_F(TickerRatesTest, FirstFailureEndsTheCallWhileOtherLookupsStillWait) {
  std::map<std::string, Route> routes = {{"/api/ticker/BAD/USD", Route::Answer("", 404)}};
  std::vector<std::string> codes = {"BAD"};
  for (const std::string code : {"AAA", "CCC", "DDD", "EEE"}) {
    // Each code goes in front, so BAD ends up last: EEE, DDD, CCC, AAA, BAD. Its failure therefore
    // has to end the call although four lookups were asked for before it.
    codes.insert(codes.begin(), code);
    routes["/api/ticker/" + code + "/USD"] = Route::Answer(R"({"ask":1})").AfterDelay(5000);
  }
  services_.SetRoutes(routes);
  EXPECT_EQ(Lookup(codes).text(), "API returned status code 404");
  // The 404 comes at once and the prices only after five seconds, so none has reached the callback
  // when the call returns.
  EXPECT_TRUE(arrivals_.empty());
}

// The settings are in place before Lookup creates its source, and each block's settings must end
// with the block, or they would spoil the next one.
TEST_F(TickerRatesTest, FailsWhenTheServiceCannotBeReachedOrTrusted) {
  services_.SetRoutes({{"/api/ticker/ETH/USD", Route::Answer(R"({"ask":1})")}});
  {
    ScopedEnvironment authority("SSL_CERT_FILE", services_.OtherAuthorityFile().c_str());
    EXPECT_EQ(Lookup({"eth"}).text(), "Get \"" + services_.BaseUrl() +
                                          "/api/ticker/ETH/USD\": " + UnknownAuthorityReason());
  }
  EXPECT_TRUE(arrivals_.empty());
  {
    // The right authority found in a directory instead.
    ScopedEnvironment authority("SSL_CERT_FILE", services_.OtherAuthorityFile().c_str());
    ScopedEnvironment directory("SSL_CERT_DIR", services_.AuthorityDirectory().c_str());
    Error error = Lookup({"eth"});
    EXPECT_TRUE(error.ok()) << error.text();
    // The failed lookup above added nothing, so this one arrival belongs to the lookup that found
    // its authority in the directory, even though SSL_CERT_FILE still names the wrong one.
    EXPECT_EQ(arrivals_.size(), 1u);
  }
  {
    // Nothing listens on this port, so the connection itself fails. The source picks up the
    // changed base address because it is read from the environment on each use.
    const int port = ClosedPort();
    const std::string base_url = "https://127.0.0.1:" + std::to_string(port);
    ScopedEnvironment base("VY_TICKER_API_BASE_URL", base_url.c_str());
    const std::string failure = Lookup({"eth"}).text();
    EXPECT_TRUE(IsFailedRequest(failure, base_url + "/api/ticker/ETH/USD")) << failure;
  }
  EXPECT_EQ(output_, "");
}

}  // namespace
}  // namespace vy::prices
