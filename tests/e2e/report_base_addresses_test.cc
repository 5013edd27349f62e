// The two base address settings: only https://host[:port] is used, and any
// other value ends the report before anything is sent, so that the token
// never leaves in clear text. The built binary against the local HTTPS
// double.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/report_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

TEST_F(ReportTest, RefusesABaseAddressThatIsNotHttpsHostAndPortBeforeSendingAnything) {
  WriteProfile("14000");
  WriteFile(home_.WalletPath(), R"({"BTC":0.5,"ETH":2})");
  const std::string host_and_port = "127.0.0.1:" + std::to_string(services_.port());
  const struct {
    const char* setting;
    std::string value;
    std::string shown;
  } cases[] = {
      {"VY_FIAT_API_BASE_URL", "http://" + host_and_port, "\"http://" + host_and_port + "\""},
      {"VY_TICKER_API_BASE_URL", "http://" + host_and_port, "\"http://" + host_and_port + "\""},
      {"VY_FIAT_API_BASE_URL", host_and_port, "\"" + host_and_port + "\""},
      {"VY_TICKER_API_BASE_URL", "ftp://" + host_and_port, "\"ftp://" + host_and_port + "\""},
      {"VY_FIAT_API_BASE_URL", services_.BaseUrl() + "/v3", "\"" + services_.BaseUrl() + "/v3\""},
      {"VY_TICKER_API_BASE_URL", services_.BaseUrl() + "/", "\"" + services_.BaseUrl() + "/\""},
      {"VY_FIAT_API_BASE_URL", services_.BaseUrl() + "?apikey=x",
       "\"" + services_.BaseUrl() + "?apikey=x\""},
      {"VY_TICKER_API_BASE_URL", services_.BaseUrl() + "#x", "\"" + services_.BaseUrl() + "#x\""},
      {"VY_FIAT_API_BASE_URL", "https://ada:s3cretPW@" + host_and_port,
       "\"https://xxxxx:xxxxx@" + host_and_port + "\""},
      {"VY_TICKER_API_BASE_URL", "https://" + host_and_port + "\x1b]0;owned\a",
       "\"https://" + host_and_port + "\\x1b]0;owned\\a\""},
  };
  const std::string profile = ReadFile(home_.ProfilePath());
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.setting) + "=" + row.value);
    services_.SetRoutes({});
    Environment environment = ReportEnvironment();
    environment[row.setting] = row.value;
    const RunResult run = RunVy({}, environment);
    EXPECT_EQ(OutputAfterGreeting(run.standard_output), "");
    EXPECT_EQ(run.standard_error, "panic: " + std::string(row.setting) +
                                      " must be https://host or https://host:port, not " +
                                      row.shown + "\n");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(services_.Requests(), std::vector<std::string>{});
    EXPECT_EQ(ReadFile(home_.ProfilePath()), profile);
  }
}

TEST_F(ReportTest, TakesAnHttpsBaseAddressInAnyLetterCase) {
  WriteProfile("0");
  WriteFile(home_.WalletPath(), R"({"BTC":0.5,"ETH":2})");
  Environment environment = ReportEnvironment();
  const std::string host_and_port = "127.0.0.1:" + std::to_string(services_.port());
  environment["VY_FIAT_API_BASE_URL"] = "HTTPS://" + host_and_port;
  environment["VY_TICKER_API_BASE_URL"] = "hTtPs://" + host_and_port;
  const RunResult run = RunVy({}, environment);
  EXPECT_EQ(run.standard_error, "");
  EXPECT_EQ(run.exit_status, 0);
  // The total's time of day is the clock's.
  const std::string after = OutputAfterGreeting(run.standard_output);
  const std::string total =
      "\nTotal: \xC2\xA3"
      "15200.00 at ";
  EXPECT_TRUE(HoldingsInEitherOrder(after.substr(0, after.find(total) + total.size()), "", total))
      << run.standard_output;
  std::vector<std::string> requests = services_.Requests();
  std::sort(requests.begin(), requests.end());
  EXPECT_EQ(requests, (std::vector<std::string>{
                          "/api/ticker/BTC/USD", "/api/ticker/ETH/USD",
                          "/v3/latest?base_currency=USD&apikey=a%26b%2Bc&currencies=GBP"}));
}

}  // namespace
}  // namespace vy::e2e
