// The portfolio report as a user meets it: the built binary against local
// HTTPS doubles of both price services, certificate checks on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/golden_texts.h"
#include "tests/support/report_runs.h"
#include "tests/support/vy_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

TEST_F(ReportTest, ValuesEveryHoldingAndComparesWithTheLastReport) {
#ifndef VY_FAKETIME_LIBRARY
  GTEST_SKIP() << "a stopped clock cannot be preloaded into a sanitizer build; "
                  "the release build runs this case";
#endif
  WriteProfile("14000");
  WriteFile(home_.WalletPath(), R"({"BTC":0.5,"ETH":2})");
  const RunResult run = RunReportAtFixedTime();
  EXPECT_EQ(run.standard_error, "");
  EXPECT_EQ(run.exit_status, 0);

  const std::string head =
      std::string(kBanner) + "Good afternoon Ada, let's check your crypto on this fine day.\n\n";
  const std::string tail =
      "\nTotal: \xC2\xA3"
      "15200.00 at 14:03:07\n"
      "This is \xC2\xA3"
      "1200.00 (8.57%) more than when you last checked at 09:15:00\n";
  EXPECT_TRUE(HoldingsInEitherOrder(run.standard_output, head, tail)) << run.standard_output;

  EXPECT_EQ(ReadFile(home_.ProfilePath()),
            R"({"name":"Ada","token":"a\u0026b+c","baseCurrency":"GBP","fileUrl":")" +
                JsonEscaped(home_.ProfilePathAsVyNamesIt()) + R"(","lastCheckedTime":")" +
                tomorrow_ + R"(T14:03:07Z","lastCheckedAmount":15200})");
  // The token reached the service as one query value.
  const std::vector<std::string> requests = services_.Requests();
  EXPECT_NE(std::find(requests.begin(), requests.end(),
                      "/v3/latest?base_currency=USD&apikey=a%26b%2Bc&currencies=GBP"),
            requests.end());
}

TEST_F(ReportTest, AZoneTheProfileCannotHoldLeavesTheLastTotalForTheNextReport) {
  WriteProfile("14000");
  WriteFile(home_.WalletPath(), R"({"BTC":0.5,"ETH":2})");
  // Start-up stores the profile's path first.
  ExpectSuccess(RunVy(home_, {"get", "profile"}), "Name: Ada\nToken: *&b+c\nBase Currency: GBP\n");
  const std::string profile = ReadFile(home_.ProfilePath());
  const auto expect_compared_with_14000 = [](const RunResult& run) {
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(run.exit_status, 0);
    const std::string output = AtAfternoonTime(run.standard_output);
    EXPECT_TRUE(HoldingsInEitherOrder(
        output,
        std::string(kBanner) + "Good afternoon Ada, let's check your crypto on this fine day.\n\n",
        "\nTotal: \xC2\xA3"
        "15200.00 at 14:03:07\n"
        "This is \xC2\xA3"
        "1200.00 (8.57%) more than when you last checked at 09:15:00\n"))
        << output;
  };

  // A time 24 hours and 59 minutes east of UTC could not be read back.
  Environment far_east = ReportEnvironment();
  far_east["TZ"] = "XXX-24:59";
  expect_compared_with_14000(RunVy({}, far_east));
  EXPECT_EQ(ReadFile(home_.ProfilePath()), profile);

  expect_compared_with_14000(RunReport());
  EXPECT_NE(ReadFile(home_.ProfilePath()).find("\"lastCheckedAmount\":15200}"), std::string::npos);
}

TEST_F(ReportTest, ANewCurrencyLeavesNoTotalToCompareWith) {
  WriteProfile("14000");
  WriteFile(home_.WalletPath(), R"({"BTC":0.5,"ETH":2})");
  const std::string saved = R"({"name":"Ada","token":"a\u0026b+c","baseCurrency":")";
  const std::string path =
      R"(","fileUrl":")" + JsonEscaped(home_.ProfilePathAsVyNamesIt()) +
      R"(","lastCheckedTime":"2024-03-05T09:15:00+01:00","lastCheckedAmount":)";
  ExpectSuccess(RunVy(home_, {"set", "currency", "gbp"}), "");
  EXPECT_EQ(ReadFile(home_.ProfilePath()), saved + "GBP" + path + "14000}");
  ExpectSuccess(RunVy(home_, {"set", "currency", "usd"}), "");
  EXPECT_EQ(ReadFile(home_.ProfilePath()), saved + "USD" + path + "0}");
  ExpectSuccess(RunVy(home_, {"set", "c", "USD"}), "");
  EXPECT_EQ(ReadFile(home_.ProfilePath()), saved + "USD" + path + "0}");

  services_.SetRoutes({
      {"/v3/latest", Route::Answer(R"({"data":{"USD":{"code":"USD","value":1}}})")},
      {"/api/ticker/BTC/USD", Route::Answer(R"({"ask":30000})")},
      {"/api/ticker/ETH/USD", Route::Answer(R"({"ask":2000})")},
  });
  const RunResult run = RunReport();
  EXPECT_EQ(run.standard_error, "");
  EXPECT_EQ(run.exit_status, 0);
  const std::string head =
      std::string(kBanner) + "Good afternoon Ada, let's check your crypto on this fine day.\n\n";
  const std::string bitcoin = "You have $15000.00 worth of BTC (30000.00000 per BTC)\n";
  const std::string ether = "You have $4000.00 worth of ETH (2000.00000 per ETH)\n";
  const std::string total = "\nTotal: $19000.00 at 14:03:07\n";
  const std::string output = AtAfternoonTime(run.standard_output);
  EXPECT_TRUE(output == head + bitcoin + ether + total || output == head + ether + bitcoin + total)
      << output;
}

TEST_F(ReportTest, AFailedLookupEndsTheRunAndSavesNothing) {
  WriteProfile("14000");
  WriteFile(home_.WalletPath(), R"({"BTC":0.5,"NOPE":1})");
  const std::string profile = ReadFile(home_.ProfilePath());
  const RunResult run = RunReport();
  EXPECT_EQ(run.standard_error, "panic: API returned status code 404\n");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.standard_output.rfind(kBanner, 0), 0u);
  EXPECT_EQ(run.standard_output.find("Total:"), std::string::npos);
  EXPECT_EQ(ReadFile(home_.ProfilePath()), profile);
}

TEST_F(ReportTest, WelcomesAUserWithoutATokenAndTouchesNothing) {
  WriteFile(home_.ProfilePath(), R"({"name":"Ada","token":""})");
  const RunResult run = RunReport();
  EXPECT_EQ(run.standard_output, Welcome());
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_FALSE(Exists(home_.WalletPath()));
  EXPECT_TRUE(services_.Requests().empty());
}

TEST_F(ReportTest, SetsRunningAlongsideReportsNeverUndoTheirSaves) {
  WriteProfile("0");
  WriteFile(home_.WalletPath(), R"({"BTC":1})");
  // Two setters run `set name` back to back throughout, so that a set is
  // nearly always between loading the profile and writing it when a
  // report saves.
  constexpr int kSetters = 2;
  std::atomic<bool> reports_done{false};
  std::vector<std::vector<std::string>> names_set(kSetters);
  std::vector<std::thread> setters;
  for (int setter = 0; setter < kSetters; ++setter) {
    setters.emplace_back([&, setter] {
      while (!reports_done) {
        const std::string name =
            "N" + std::to_string(setter) + "-" + std::to_string(names_set[setter].size());
        EXPECT_EQ(RunVy(home_, {"set", "name", name}).exit_status, 0) << name;
        names_set[setter].push_back(name);
      }
    });
  }
  // Each report saves a total of its own, so an undone save shows.
  for (int report = 1; report <= 8; ++report) {
    services_.SetRoutes({
        {"/v3/latest", Route::Answer(R"({"data":{"GBP":{"value":0.5}}})")},
        {"/api/ticker/BTC/USD",
         Route::Answer(R"({"ask":)" + std::to_string(30000 + 2 * report) + "}")},
    });
    EXPECT_EQ(RunReport().exit_status, 0) << "report " << report;
    // Long enough for any set that was under way to have written.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string saved = ReadFile(home_.ProfilePath());
    EXPECT_NE(saved.find("\"lastCheckedAmount\":" + std::to_string(15000 + report) + "}"),
              std::string::npos)
        << "after report " << report << ": " << saved;
  }
  reports_done = true;
  for (std::thread& setter : setters) setter.join();

  const std::string saved = ReadFile(home_.ProfilePath());
  EXPECT_NE(saved.find(R"("token":"a\u0026b+c")"), std::string::npos) << saved;
  bool name_is_a_last_one_set = false;
  for (const auto& names : names_set) {
    if (!names.empty() && saved.rfind("{\"name\":\"" + names.back() + "\"", 0) == 0) {
      name_is_a_last_one_set = true;
    }
  }
  EXPECT_TRUE(name_is_a_last_one_set) << saved;
}

}  // namespace
}  // namespace vy::e2e
