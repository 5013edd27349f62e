#include "prices/service_price_source.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/price_services_double.h"

namespace vy::prices {
namespace {

using namespace test_support;

// Two adjacent literals that the compiler joins into one JSON document. The time is in RFC 3339
// form, which the lookup insists on when a time is given.
constexpr char kGbpAnswer[] = R"({"meta":{"last_updated_at":"2024-03-05T14:03:07Z"},)"
                              R"("data":{"GBP":{"code":"GBP","value":0.79}}})";

class FiatExchangeRateTest : public testing::Test {
 protected:
  Error Lookup(const std::string& token, const std::string& base_currency, double* rate) {
    ServicePriceSource source([this](std::string_view line) { output_ += line; });
    *rate = -1;
    return source.GetFiatExchangeRate(token, base_currency, rate);
  }

  PriceServicesDouble& services_ = SharedDouble();
  std::string output_;
};

TEST_F(FiatExchangeRateTest, ReturnsTheRateQuotedForTheBaseCurrency) {
  const struct {
    std::string base;
    std::string body;
    double rate;
  } cases[] = {
      {"GBP", kGbpAnswer, 0.79},
      {"EUR", R"({"data":{"GBP":{"value":0.79},"EUR":{"code":"EUR","value":0.92}},"x":[]})", 0.92},
      {"USD", R"({"meta":{"last_updated_at":null},"data":{"USD":{"code":"USD","value":1}}})", 1},
      {"GBP", R"({"data":{"GBP":{"value":0}}})", 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.base + " " + row.body);
    services_.SetRoutes({{"/v3/latest", Route::Answer(row.body)}});
    double rate;
    Error error = Lookup("abc123", row.base, &rate);
    EXPECT_TRUE(error.ok()) << error.text();
    EXPECT_EQ(rate, row.rate);
    EXPECT_EQ(services_.Requests(),
              std::vector<std::string>{"/v3/latest?base_currency=USD&apikey=abc123&currencies=" +
                                       row.base});
    EXPECT_EQ(output_, "");
  }
}

TEST_F(FiatExchangeRateTest, RefusesATokenOrCurrencyItCannotAskWithWithoutSendingAnything) {
  const struct {
    const char* token;
    std::string base_currency;
    std::string error;
  } cases[] = {
      {"", "JPY", "please set your currency api token"},
      {"", "GBP", "please set your currency api token"},
      {"t", "usd", "base currency must be GBP, EUR or USD, not usd"},
      {"t", "JPY", "base currency must be GBP, EUR or USD, not JPY"},
      {"t", "", "base currency must be GBP, EUR or USD, not "},
      {"t", std::string(100, 'Y'),
       "base currency must be GBP, EUR or USD, not " + std::string(100, 'Y')},
      {"t", std::string(101, 'Y'),
       "base currency must be GBP, EUR or USD, not " + std::string(100, 'Y') + "..."},
  };
  services_.SetRoutes({{"/v3/latest", Route::Answer(kGbpAnswer)}});
  for (const auto& row : cases) {
    SCOPED_TRACE(row.error);
    double rate;
    Error error = Lookup(row.token, row.base_currency, &rate);
    EXPECT_EQ(error.text(), row.error);
    EXPECT_EQ(rate, 0);
  }
  EXPECT_EQ(services_.Requests(), std::vector<std::string>{});
  EXPECT_EQ(output_, "");
}

TEST_F(FiatExchangeRateTest, FailsOnAnAnswerThatHoldsNoUsableRate) {
  const struct {
    Route route;
    std::string error;
  } cases[] = {
      {Route::Answer(kGbpAnswer, 404), "API returned status code 404"},
      {Route::Answer("", 500), "API returned status code 500"},
      {Route::Answer(""), "unexpected end of JSON input"},
      {Route::Answer(R"({"data":{"GBP":{"value":0.79}})"), "unexpected end of JSON input"},
      {Route::Answer(R"({"data":{"GBP":{"value":"0.79"}}})"),
       "json: cannot read string into field ExchangeRateGBP.data.GBP.value of type number"},
      {Route::Answer(R"({"data":[0.79]})"),
       "json: cannot read array into field ExchangeRateGBP.data of type ExchangeRateGBP.data"},
      {Route::Answer(R"({"data":{"GBP":{"value":0.79}},"meta":{"last_updated_at":"yesterday"}})"),
       "parsing time \"yesterday\": not in RFC 3339 form"},
      {Route::Answer(R"({"data":{"GBP":{"code":"GBP"}}})"),
       "the exchange-rate answer holds no rate for GBP"},
      {Route::Answer(R"({"data":{"EUR":{"value":0.92}}})"),
       "the exchange-rate answer holds no rate for GBP"},
      {Route::Answer(R"({"data":{"GBP":{"value":null}}})"),
       "the exchange-rate answer holds no rate for GBP"},
      {Route::Answer("null"), "the exchange-rate answer holds no rate for GBP"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.route.body);
    services_.SetRoutes({{"/v3/latest", row.route}});
    double rate;
    Error error = Lookup("abc", "GBP", &rate);
    EXPECT_EQ(error.text(), row.error);
    EXPECT_EQ(rate, 0);
    EXPECT_EQ(services_.Requests().size(), 1u);
  }
  // A body that broke off is no rate, though what came reads as one: the
  // failure is the request's, not the JSON reader's.
  services_.SetRoutes({{"/v3/latest", Route::Answer(kGbpAnswer).CutShort()}});
  double rate;
  const std::string broken = Lookup("abc", "GBP", &rate).text();
  EXPECT_TRUE(IsFailedRequest(
      broken, services_.BaseUrl() + "/v3/latest?base_currency=USD&apikey=xxxxx&currencies=GBP"))
      << broken;
  EXPECT_EQ(rate, 0);
  EXPECT_EQ(output_, "");
}

TEST_F(FiatExchangeRateTest, SendsTheTokenEncodedAndShowsItOnlyAsXxxxx) {
  // \u0001 would otherwise make the address unusable, "&" and "=" would add
  // query keys, "+" would read as a space.
  const std::string token = "to&k+en=1/ \x01#";
  const std::string sent =
      "/v3/latest?base_currency=USD&apikey=to%26k%2Ben%3D1%2F%20%01%23&currencies=GBP";
  services_.SetRoutes({{"/v3/latest", Route::Answer(kGbpAnswer)}});
  double rate;
  Error error = Lookup(token, "GBP", &rate);
  EXPECT_TRUE(error.ok()) << error.text();
  EXPECT_EQ(rate, 0.79);
  EXPECT_EQ(services_.Requests(), std::vector<std::string>{sent});

  // A failed request is shown, and returned, with the token masked.
  services_.SetRoutes({{"/v3/latest", Route::Answer(kGbpAnswer).AfterRedirects(10)}});
  error = Lookup(token, "GBP", &rate);
  const std::string expected = "Get \"" + services_.BaseUrl() +
                               "/hop/10/v3/latest?base_currency=USD&apikey=xxxxx&currencies=GBP"
                               "\": stopped after 10 redirects";
  EXPECT_EQ(error.text(), expected);
  EXPECT_EQ(output_, expected + "\n");
  EXPECT_EQ(services_.Requests().size(), 10u);
  EXPECT_EQ(services_.Requests().back(), "/hop/9" + sent);
}

TEST_F(FiatExchangeRateTest, FollowsNineRedirectsInARow) {
  services_.SetRoutes({{"/v3/latest", Route::Answer(kGbpAnswer).AfterRedirects(9)}});
  double rate;
  Error error = Lookup("abc", "GBP", &rate);
  EXPECT_TRUE(error.ok()) << error.text();
  EXPECT_EQ(rate, 0.79);
  EXPECT_EQ(services_.Requests().size(), 10u);
  EXPECT_EQ(services_.Requests().back(),
            "/hop/9/v3/latest?base_currency=USD&apikey=abc&currencies=GBP");
}

TEST_F(FiatExchangeRateTest, PrintsAndReturnsTheFailureToReachTheService) {
  const int port = ClosedPort();
  const std::string base_url = "https://127.0.0.1:" + std::to_string(port);
  ScopedEnvironment base("VY_FIAT_API_BASE_URL", base_url.c_str());
  double rate;
  Error error = Lookup("secret", "EUR", &rate);
  EXPECT_TRUE(IsFailedRequest(
      error.text(), base_url + "/v3/latest?base_currency=USD&apikey=xxxxx&currencies=EUR"))
      << error.text();
  EXPECT_EQ(output_, error.text() + "\n");
  EXPECT_EQ(rate, 0);
}

}  // namespace
}  // namespace vy::prices
