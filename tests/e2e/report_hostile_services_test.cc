// The report against services that are not kind: text meant for the
// terminal, a redirect that would send the token in clear, an answer that
// would take all memory. The built binary against the local HTTPS double.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/report_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

// What the report printed after its banner and greeting (whose words go
// by the hour).
std::string AfterGreeting(const std::string& output) {
  const std::string greeting_end = " Ada, let's check your crypto on this fine day.\n\n";
  const size_t found = output.find(greeting_end);
  if (output.rfind(kBanner, 0) != 0 || found == std::string::npos) return "no greeting: " + output;
  return output.substr(found + greeting_end.size());
}

TEST_F(ReportTest, ShowsATickerAnswersControlCharactersWithoutObeyingThem) {
  WriteProfile("0");
  WriteFile(home_.WalletPath(), R"({"BTC":1})");
  services_.SetRoutes({
      {"/v3/latest", Route::Answer(R"({"data":{"GBP":{"value":0.8}}})")},
      {"/api/ticker/BTC/USD",
       Route::Answer(R"({"ask":30000,"currency":"\u001b]0;owned\u0007\u001b[2J\u009bBTC"})")},
  });
  const RunResult run = RunReport();
  EXPECT_EQ(run.standard_error, "");
  EXPECT_EQ(run.exit_status, 0);
  // The total's time of day is the clock's.
  const std::string expected =
      "You have \xC2\xA3"
      "24000.00 worth of BTC (24000.00000 per \\x1b]0;owned\\a\\x1b[2J\\u009bBTC)\n"
      "\nTotal: \xC2\xA3"
      "24000.00 at ";
  EXPECT_EQ(AfterGreeting(run.standard_output).substr(0, expected.size()), expected);
}

TEST_F(ReportTest, RefusesARedirectThatWouldSendTheTokenInClearText) {
  WriteProfile("14000");
  WriteFile(home_.WalletPath(), R"({"BTC":1})");
  const std::string plain = "http://127.0.0.1:" + std::to_string(ClosedPort());
  services_.SetRoutes({{"/v3/latest", Route::RedirectTo(plain + "/v3?apikey=a%26b%2Bc")}});
  const std::string profile = ReadFile(home_.ProfilePath());
  const RunResult run = RunReport();
  const std::string failure = "Get \"" + plain +
                              "/v3?apikey=xxxxx\": refused a redirect to an address that is not "
                              "https";
  EXPECT_EQ(AfterGreeting(run.standard_output), failure + "\n");
  EXPECT_EQ(run.standard_error, "panic: " + failure + "\n");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(ReadFile(home_.ProfilePath()), profile);
}

TEST_F(ReportTest, EndsOnAnAnswerThatExpandsPastTheLimit) {
  WriteProfile("14000");
  WriteFile(home_.WalletPath(), R"({"BTC":1})");
  services_.SetRoutes({
      {"/v3/latest", Route::Answer(R"({"data":{"GBP":{"value":0.8}}})")},
      // 64 MiB of spaces once expanded.
      {"/api/ticker/BTC/USD",
       Route::Answer(std::string(1 << 16, ' ')).Repeated(1 << 10).Compressed()},
  });
  const std::string profile = ReadFile(home_.ProfilePath());
  const RunResult run = RunReport();
  EXPECT_EQ(AfterGreeting(run.standard_output), "");
  EXPECT_EQ(run.standard_error, "panic: Get \"" + services_.BaseUrl() +
                                    "/api/ticker/BTC/USD\": the answer is larger than 1048576 "
                                    "bytes\n");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(ReadFile(home_.ProfilePath()), profile);
}

TEST_F(ReportTest, NamesOnlyTheFirstHundredBytesOfALongValueInAnAnswer) {
  WriteProfile("14000");
  const std::string rate = R"("data":{"GBP":{"value":0.8}})";
  const std::string digits(1000000, '9');
  const std::string code(200, 'C');
  const std::string far_away =
      "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/" + std::string(300, 'p');
  const struct {
    const char* what;
    std::string wallet;
    std::map<std::string, Route> routes;
    std::string failure;
  } cases[] = {
      {"a price of a million digits",
       R"({"BTC":1})",
       {{"/v3/latest", Route::Answer("{" + rate + "}")},
        {"/api/ticker/BTC/USD", Route::Answer(R"({"ask":)" + digits + "}")}},
       "json: cannot read number " + digits.substr(0, 100) +
           "... into field Rate.ask of type number"},
      {"a long time of the rate",
       R"({"BTC":1})",
       {{"/v3/latest", Route::Answer(R"({"meta":{"last_updated_at":")" + std::string(300, 'x') +
                                     R"("},)" + rate + "}")}},
       "parsing time \"" + std::string(100, 'x') + "\"...: not in RFC 3339 form"},
      {"a long redirect target",
       R"({"BTC":1})",
       {{"/v3/latest", Route::Answer("{" + rate + "}")},
        {"/api/ticker/BTC/USD", Route::RedirectTo(far_away)}},
       "Get \"" + far_away.substr(0, 100) +
           "\"...: refused a redirect to an address that is not https"},
      {"a long code that the ticker has no price for",
       R"({")" + code + R"(":1})",
       {{"/v3/latest", Route::Answer("{" + rate + "}")},
        {"/api/ticker/" + code + "/USD", Route::Answer(R"({"bid":1})")}},
       "the ticker answer holds no ask price for " + code.substr(0, 100) + "..."},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    WriteFile(home_.WalletPath(), row.wallet);
    services_.SetRoutes(row.routes);
    const std::string profile = ReadFile(home_.ProfilePath());
    const RunResult run = RunReport();
    EXPECT_EQ(AfterGreeting(run.standard_output), "");
    EXPECT_EQ(run.standard_error, "panic: " + row.failure + "\n");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(ReadFile(home_.ProfilePath()), profile);
  }
}

}  // namespace
}  // namespace vy::e2e
