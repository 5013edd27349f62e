#ifndef VY_TESTS_SUPPORT_REPORT_RUNS_H_
#define VY_TESTS_SUPPORT_REPORT_RUNS_H_

// For the report's end-to-end tests: a home with a data directory, the
// HTTPS double of both price services answering Ada's usual prices, and
// runs of the built vy's report against it.

#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <string>

#include "tests/support/files.h"
#include "tests/support/price_services_double.h"
#include "tests/support/temporary_home.h"
#include "tests/support/vy_runs.h"

namespace vy::test_support {

inline constexpr char kBanner[] =
    "\n"
    "\t\t\t ___      ___   ___    ___ \n"
    "\t\t\t|\\  \\    /  /| |\\  \\  /  /|\n"
    "\t\t\t\\ \\  \\  /  / / \\ \\  \\/  / /\n"
    "\t\t\t \\ \\  \\/  / /   \\ \\    /_/ \n"
    "\t\t\t  \\ \\    / /     \\ \\  \\    \n"
    "\t\t\t   \\ \\__/ /       \\ \\__\\   \n"
    "\t\t\t    \\|__|/         \\|__|   \n"
    "\t\t\t\n";

// What the report says of a wallet of {"BTC":0.5,"ETH":2} at the prices
// ReportTest's double answers. The two lines may come in either order.
inline constexpr char kHalfBitcoinLine[] =
    "You have \xC2\xA3"
    "12000.00 worth of BTC (24000.00000 per BTC)\n";
inline constexpr char kTwoEtherLine[] =
    "You have \xC2\xA3"
    "3200.00 worth of ETH (1600.00000 per ETH)\n";

inline bool HoldingsInEitherOrder(const std::string& output, const std::string& head,
                                  const std::string& tail) {
  return output == head + kHalfBitcoinLine + kTwoEtherLine + tail ||
         output == head + kTwoEtherLine + kHalfBitcoinLine + tail;
}

// What the report printed after its banner and Ada's greeting (whose words
// go by the hour), or what shows that they were not there.
inline std::string OutputAfterGreeting(const std::string& output) {
  const std::string greeting_end = " Ada, let's check your crypto on this fine day.\n\n";
  const size_t found = output.find(greeting_end);
  if (output.rfind(kBanner, 0) != 0 || found == std::string::npos) return "no greeting: " + output;
  return output.substr(found + greeting_end.size());
}

// The report's output with the parts that follow the clock (the greeting
// and the time of the total) written as they would be at 14:03:07.
inline std::string AtAfternoonTime(const std::string& output) {
  const std::string greeted = std::regex_replace(
      output, std::regex("Good (morning|afternoon|evening) "), "Good afternoon ");
  return std::regex_replace(greeted, std::regex("(\nTotal: [^\n]* at )[0-9:]{8}\n"),
                            "$0114:03:07\n");
}

// Tomorrow's date in UTC: late enough for the doubles' fresh certificates
// to be valid already, early enough for them to be valid still.
inline std::string Tomorrow() {
  const std::time_t tomorrow = std::time(nullptr) + 24 * 60 * 60;
  std::tm civil{};
  gmtime_r(&tomorrow, &civil);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &civil);
  return text;
}

class ReportTest : public testing::Test {
 protected:
  void SetUp() override {
    home_.MakeDataDirectory();
    services_.SetRoutes({
        {"/v3/latest", Route::Answer(R"({"meta":{"last_updated_at":"2024-03-05T23:59:59Z"},)"
                                     R"("data":{"GBP":{"code":"GBP","value":0.8}}})")},
        {"/api/ticker/BTC/USD", Route::Answer(R"({"ask":30000,"bid":29990})")},
        {"/api/ticker/ETH/USD", Route::Answer(R"({"ask":2000})")},
    });
  }

  void WriteProfile(const std::string& last_amount) {
    WriteFile(home_.ProfilePath(),
              R"({"name":"Ada","token":"a&b+c","baseCurrency":"GBP",)"
              R"("lastCheckedTime":"2024-03-05T09:15:00+01:00","lastCheckedAmount":)" +
                  last_amount + "}");
  }

  Environment ReportEnvironment() const {
    Environment environment = home_.Variables();
    environment["SSL_CERT_FILE"] = home_.AsVyNamesIt(services_.AuthorityFile());
    environment["VY_FIAT_API_BASE_URL"] = services_.BaseUrl();
    environment["VY_TICKER_API_BASE_URL"] = services_.BaseUrl();
    return environment;
  }

  RunResult RunReport() { return RunVy({}, ReportEnvironment()); }

  // Runs `vy` with its wall clock stopped at 14:03:07 UTC tomorrow; time-outs
  // keep the real monotonic clock. The clock library is preloaded on its
  // own, without the faketime wrapper, whose shared semaphores a killed run
  // leaves behind.
  RunResult RunReportAtFixedTime() {
#ifdef VY_FAKETIME_LIBRARY
    auto environment = ReportEnvironment();
    environment["LD_PRELOAD"] = VY_FAKETIME_LIBRARY;
    environment["FAKETIME"] = tomorrow_ + " 14:03:07";
    environment["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
    return RunVy({}, environment);
#else
    return RunResult();
#endif
  }

  const std::string tomorrow_ = Tomorrow();
  TemporaryHome home_;
  PriceServicesDouble services_;
};

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_REPORT_RUNS_H_
