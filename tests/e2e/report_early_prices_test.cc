// The report asks for the prices while the exchange rate is on its way, and
// nothing a user or a file can see changes for it: the built binary against
// the HTTPS double, the rate's answer held back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/report_runs.h"
#include "tests/support/vy_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

namespace fs = std::filesystem;

constexpr char kFiatPath[] = "/v3/latest";
constexpr char kRateAnswer[] = R"({"data":{"GBP":{"value":0.8}}})";
const std::string kBitcoinPath = "/api/ticker/BTC/USD";
const std::string kEtherPath = "/api/ticker/ETH/USD";

const std::string kHead =
    std::string(kBanner) + "Good afternoon Ada, let's check your crypto on this fine day.\n\n";

class EarlyPricesTest : public ReportTest {
 protected:
  // The rate answered after `delay_ms`, every price at once.
  void DelayTheRate(int delay_ms, Route rate = Route::Answer(kRateAnswer)) {
    services_.SetRoutes({
        {kFiatPath, rate.AfterDelay(delay_ms)},
        {kBitcoinPath, Route::Answer(R"({"ask":30000})")},
        {kEtherPath, Route::Answer(R"({"ask":2000})")},
        {"/api/ticker/NOPE/USD", Route::Answer("no such coin", 404)},
    });
  }

  // Waits until the double has been asked for `path`; false after 10 s.
  bool WaitUntilAskedFor(const std::string& path) const {
    for (int attempt = 0; attempt < 1000; ++attempt) {
      if (services_.FirstTime("arrived", path) >= 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

TEST_F(EarlyPricesTest, AsksForThePricesBeforeTheRateHasCome) {
  WriteProfile("0");
  WriteFile(home_.WalletPath(), R"({"BTC":0.5,"ETH":2})");
  DelayTheRate(500);
  const RunResult run = RunReport();
  EXPECT_EQ(run.exit_status, 0);
  const std::string output = AtAfternoonTime(run.standard_output);
  const std::string total =
      "\nTotal: \xC2\xA3"
      "15200.00 at 14:03:07\n";
  EXPECT_TRUE(HoldingsInEitherOrder(output, kHead, total)) << output;
  const double rate_sent = services_.FirstTime("answering", kFiatPath);
  for (const std::string& path : {kBitcoinPath, kEtherPath}) {
    const double asked = services_.FirstTime("arrived", path);
    EXPECT_GE(asked, 0) << path;
    EXPECT_LT(asked, rate_sent) << path;
  }
  EXPECT_EQ(services_.Requests().size(), 3u);
}

TEST_F(EarlyPricesTest, AFailedRateEndsTheRunAsBeforeWhateverThePricesDid) {
  const struct {
    const char* name;
    const char* wallet;  // nullptr: no wallet file
  } cases[] = {
      {"prices answered", R"({"BTC":0.5,"ETH":2})"},
      {"a price failed", R"({"NOPE":1,"BTC":0.5})"},
      {"no wallet file", nullptr},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    WriteProfile("14000");
    fs::remove(home_.WalletPath());
    if (test.wallet != nullptr) WriteFile(home_.WalletPath(), test.wallet);
    const std::string profile = ReadFile(home_.ProfilePath());
    DelayTheRate(300, Route::Answer("", 500));
    const RunResult run = RunReport();
    EXPECT_EQ(AtAfternoonTime(run.standard_output), kHead);
    EXPECT_EQ(run.standard_error, "panic: API returned status code 500\n");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(ReadFile(home_.ProfilePath()), profile);
    if (test.wallet != nullptr) {
      EXPECT_EQ(ReadFile(home_.WalletPath()), test.wallet);
      EXPECT_GE(services_.FirstTime("arrived", kBitcoinPath), 0) << "asked for all the same";
    } else {
      EXPECT_FALSE(Exists(home_.WalletPath()));
    }
  }
}

TEST_F(EarlyPricesTest, APriceThatFailsBeforeTheRateFailsTheRunOnlyOnceTheRateHasCome) {
  WriteProfile("14000");
  WriteFile(home_.WalletPath(), R"({"NOPE":1})");
  const std::string profile = ReadFile(home_.ProfilePath());
  DelayTheRate(500);
  const auto start = std::chrono::steady_clock::now();
  const RunResult run = RunReport();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(AtAfternoonTime(run.standard_output), kHead);
  EXPECT_EQ(run.standard_error, "panic: API returned status code 404\n");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_GE(took, std::chrono::milliseconds(500)) << "the run failed before the rate came";
  EXPECT_EQ(ReadFile(home_.ProfilePath()), profile);
}

TEST_F(EarlyPricesTest, CountsWhatIsBoughtAndSoldWhileTheRateIsAwaited) {
  const struct {
    const char* name;
    const char* wallet;
    std::vector<std::vector<std::string>> meanwhile;  // commands run while the rate is awaited
    std::string lines;
  } cases[] = {
      {"bought more of one coin and a new one",
       R"({"BTC":0.5})",
       {{"buy", "0.5", "btc"}, {"buy", "1", "eth"}},
       "You have \xC2\xA3"
       "24000.00 worth of BTC (24000.00000 per BTC)\n"
       "You have \xC2\xA3"
       "1600.00 worth of ETH (1600.00000 per ETH)\n"
       "\nTotal: \xC2\xA3"
       "25600.00 at 14:03:07\n"},
      {"sold one off",
       R"({"BTC":0.5,"ETH":2})",
       {{"sell", "--all", "eth"}},
       "You have \xC2\xA3"
       "12000.00 worth of BTC (24000.00000 per BTC)\n"
       "\nTotal: \xC2\xA3"
       "12000.00 at 14:03:07\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    WriteProfile("0");
    WriteFile(home_.WalletPath(), test.wallet);
    DelayTheRate(1500);
    RunResult report;
    std::thread run([&] { report = RunReport(); });
    ASSERT_TRUE(WaitUntilAskedFor(kBitcoinPath));
    for (const auto& command : test.meanwhile) {
      EXPECT_EQ(RunVy(home_, command).exit_status, 0) << command[0];
    }
    run.join();
    EXPECT_EQ(report.exit_status, 0);
    EXPECT_EQ(AtAfternoonTime(report.standard_output), kHead + test.lines);
  }
}

TEST_F(EarlyPricesTest, AWalletThatCannotBeReadIsLoadedOnlyOnceTheRateHasCome) {
  WriteProfile("0");
  WriteFile(home_.WalletPath(), R"({"BTC":)");
  DelayTheRate(200);
  const RunResult run = RunReport();
  EXPECT_EQ(AtAfternoonTime(run.standard_output), kHead);
  EXPECT_EQ(run.standard_error, "panic: unexpected end of JSON input\n");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(services_.Requests().size(), 1u) << "only the rate was asked for";

  fs::remove(home_.WalletPath());
  const RunResult first = RunReport();
  EXPECT_EQ(AtAfternoonTime(first.standard_output), kHead +
                                                        "\nTotal: \xC2\xA3"
                                                        "0.00 at 14:03:07\n");
  EXPECT_EQ(first.exit_status, 0);
  EXPECT_EQ(ReadFile(home_.WalletPath()), "{}");
}

}  // namespace
}  // namespace vy::e2e
