// A base address setting that is refused stops every lookup of the run
// before anything is sent to either service.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prices/service_price_source.h"
#include "tests/support/environment.h"
#include "tests/support/price_services_double.h"

namespace vy::prices {
namespace {

using namespace test_support;

TEST(BaseUrlSettingsTest, ARefusedSettingSendsNothingToEitherService) {
  PriceServicesDouble& services = SharedDouble();
  const std::string plain = "http://127.0.0.1:" + std::to_string(services.port());
  const std::string refusal = " must be https://host or https://host:port, not \"" + plain + "\"";
  const struct {
    const char* refused_setting;
    const char* kept_setting;
  } cases[] = {
      {"VY_FIAT_API_BASE_URL", "VY_TICKER_API_BASE_URL"},
      {"VY_TICKER_API_BASE_URL", "VY_FIAT_API_BASE_URL"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.refused_setting);
    services.SetRoutes({
        {"/v3/latest", Route::Answer(R"({"data":{"GBP":{"value":0.8}}})")},
        {"/api/ticker/BTC/USD", Route::Answer(R"({"ask":30000})")},
    });
    ScopedEnvironment refused(row.refused_setting, plain.c_str());
    ScopedEnvironment kept(row.kept_setting, services.BaseUrl().c_str());
    std::string output;
    ServicePriceSource source([&output](std::string_view line) { output += line; });
    source.PrefetchRates({"BTC"});
    double rate = -1;
    EXPECT_EQ(source.GetFiatExchangeRate("t0ken", "GBP", &rate).text(),
              row.refused_setting + refusal);
    EXPECT_EQ(rate, 0);
    std::vector<std::string> arrived;
    EXPECT_EQ(source
                  .GetRates({"BTC"}, [&arrived](const std::string& currency,
                                                const Rate&) { arrived.push_back(currency); })
                  .text(),
              row.refused_setting + refusal);
    EXPECT_EQ(services.Requests(), std::vector<std::string>{});
    EXPECT_EQ(arrived, std::vector<std::string>{});
    EXPECT_EQ(output, "");
  }
}

}  // namespace
}  // namespace vy::prices
