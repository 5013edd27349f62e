/*
 * Runs Report in a temporary home with a fake price source, and checks the texts written, the
 * calls made for prices and the profile file left behind. ReportScenario provides Ada's profile
 * with a last total of 14000, a wallet of 0.5 BTC and 2 ETH, and a rate of 0.8; a test alters the
 * part it is about and calls Run. Two tests of the welcome text call Report directly. Hooks on the
 * price source change files in the middle of a run, which pins what Report reads at which moment.
 */
#include "commands/report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/banner.h"
#include "store/wallet.h"
#include "tests/support/files.h"
#include "tests/support/golden_texts.h"
#include "tests/support/home_data_files.h"
#include "tests/support/report_scenario.h"
#include "tests/support/standard_output.h"
#include "tests/support/temporary_home.h"

namespace vy::commands {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

const std::string kGreeting = "Good afternoon Ada, let's check your crypto on this fine day.\n\n";
// Half a bitcoin at 24000 is 12000 and two ether at 1600 are 3200, which add up to the 15200 of
// kTotalLine.
const std::string kBitcoinLine = "You have £12000.00 worth of BTC (24000.00000 per BTC)\n";
const std::string kEtherLine = "You have £3200.00 worth of ETH (1600.00000 per ETH)\n";
const std::string kTotalLine = "\nTotal: £15200.00 at 14:03:07\n";

// The change is measured against the stored 14000: (15200 - 14000) / 14000 * 100 = 8.571...,
// printed as 8.57.
TEST(ReportTest, PrintsEachHoldingAsItsPriceArrivesThenTheTotalAndTheChange) {
  const std::vector<std::string> orders[] = {{"BTC", "ETH"}, {"ETH", "BTC"}};
  for (const auto& order : orders) {
    SCOPED_TRACE(order.front() + " first");
    ReportScenario scenario;
    // Sets the order in which the fake answers, not the one in which Report asks: the lines follow
    // the answers, while `asked` below stays in the wallet's order.
    scenario.prices.answer_order = order;
    Error error = scenario.Run();
    ASSERT_TRUE(error.ok()) << error.text();
    const std::string& first = order.front() == "BTC" ? kBitcoinLine : kEtherLine;
    const std::string& second = order.front() == "BTC" ? kEtherLine : kBitcoinLine;
    // One write per line: lines from concurrent lookups can never mix.
    EXPECT_EQ(scenario.writes,
              (std::vector<std::string>{
                  BannerLine(), kGreeting, first, second, kTotalLine,
                  "This is £1200.00 (8.57%) more than when you last checked at 09:15:00\n"}));
    EXPECT_EQ(scenario.prices.asked, (std::vector<std::string>{"BTC", "ETH"}));
    EXPECT_EQ(scenario.ProfileText(), scenario.SavedProfile("15200"));
    EXPECT_EQ(scenario.profile.LastCheckedAmount, 15200);
  }
}

// An unchanged total prints "less", because only a percentage above zero counts as more. From
// 16000 the drop is 800 / 16000 = 5 percent, with its sign on the percentage but not on the
// amount. A last amount of 0 leaves the line out, which also avoids dividing by it.
TEST(ReportTest, ComparesWithTheLastCheckOnlyWhenThereWasOne) {
  const struct {
    double last_amount;
    const char* last_time;
    const char* comparison;
  } cases[] = {
      {16000, "2024-03-04T09:15:00+01:00",
       "This is £800.00 (-5.00%) less than when you last checked at 09:15:00\n"},
      {15200, "2024-03-04T09:15:00+01:00",
       "This is £0.00 (0.00%) less than when you last checked at 09:15:00\n"},
      // The clock reading stored, not converted to the current zone.
      {14000, "2024-03-04T09:15:00-08:00",
       "This is £1200.00 (8.57%) more than when you last checked at 09:15:00\n"},
      {0, "0001-01-01T00:00:00Z", ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.comparison);
    ReportScenario scenario;
    scenario.profile.LastCheckedAmount = test.last_amount;
    scenario.profile.LastCheckedTime = At(test.last_time);
    scenario.SaveProfile();
    ASSERT_TRUE(scenario.Run().ok());
    EXPECT_EQ(scenario.Output(),
              BannerLine() + kGreeting + kBitcoinLine + kEtherLine + kTotalLine + test.comparison);
    EXPECT_EQ(scenario.ProfileText(), scenario.SavedProfile("15200"));
  }
}

// With no holdings GetRates is not called, and a total of 0 against 14000 gives -100 percent. Once
// 0 is saved, the next report has no comparison to print.
TEST(ReportTest, AnEmptyWalletTotalsZeroAndSavesIt) {
  ReportScenario scenario;
  WriteFile(scenario.home().WalletPath(), "{}");
  ASSERT_TRUE(scenario.Run().ok());
  EXPECT_EQ(scenario.Output(),
            BannerLine() + kGreeting +
                "\nTotal: £0.00 at 14:03:07\n"
                "This is £14000.00 (-100.00%) less than when you last checked at 09:15:00\n");
  EXPECT_EQ(scenario.ProfileText(), scenario.SavedProfile("0"));
}

TEST(ReportTest, AClockTheProfileCannotHoldStillReportsAndLeavesTheLastTotal) {
  const struct {
    const char* what;
    // The first is 13:04:07 UTC, and 24:59 later is 14:03:07 on the following day; the second is
    // 14:03:07 UTC on 10021-09-12. The output therefore reads as in the other tests, and only the
    // save is refused.
    Timestamp now;  // reads 14:03:07 in its zone
  } cases[] = {
      {"a zone 24 hours and 59 minutes east", {1709557447, 0, 24 * 3600 + 59 * 60}},
      {"a year past 9999", {254087071387, 0, 0}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    ReportScenario scenario;
    const std::string profile_before = scenario.ProfileText();
    const Error error = scenario.Run(row.now);
    EXPECT_TRUE(error.ok()) << error.text();
    EXPECT_EQ(scenario.Output(),
              BannerLine() + kGreeting + kBitcoinLine + kEtherLine + kTotalLine +
                  "This is £1200.00 (8.57%) more than when you last checked at 09:15:00\n");
    // The next report compares with the older total, 14000, again.
    EXPECT_EQ(scenario.ProfileText(), profile_before);
  }
}

TEST(ReportTest, WritesToStandardOutputUnlessToldOtherwise) {
  TemporaryHome home;
  store::Profile profile;
  FakePriceSource prices;
  Error error;
  // Only the data files are given, so the context keeps its default write_line, and the new
  // profile's empty token leads to the welcome text.
  const std::string printed =
      StandardOutputOf([&] { error = Report(Context{DataFilesIn(home)}, &profile, &prices); });
  EXPECT_TRUE(error.ok()) << error.text();
  EXPECT_EQ(printed, Welcome());
}

TEST(ReportTest, WithoutATokenOnlyWelcomesTheUser) {
  TemporaryHome home;
  store::Profile profile;
  profile.Name = "Ada";
  profile.FileUrl = home.ProfilePath();
  FakePriceSource prices;
  std::string output;
  Context context{DataFilesIn(home)};
  context.clock = [] { return At("2024-03-05T14:03:07+01:00"); };
  context.write_line = [&output](std::string_view text) { output += text; };
  ASSERT_TRUE(Report(context, &profile, &prices).ok());
  EXPECT_EQ(output, Welcome());
  EXPECT_EQ(prices.fiat_calls, 0);
  // An empty token ends Report before it touches the wallet or the profile file, so not even their
  // folder is made.
  EXPECT_FALSE(fs::exists(home.DataDirectory()));
}

// The hour is the one shown in the clock's own zone: 17:59:59-08:00 is 01:59:59 UTC and
// 18:00:00+05:30 is 12:30 UTC, so converting either would pick another greeting.
TEST(ReportTest, GreetsByTheLocalHour) {
  const struct {
    const char* now;
    const char* name;
    const char* greeting;
  } cases[] = {
      {"2024-03-05T11:59:59+01:00", "Ada", "Good morning Ada"},
      {"2024-03-05T12:00:00+01:00", "Ada", "Good afternoon Ada"},
      {"2024-03-05T17:59:59-08:00", "Ada", "Good afternoon Ada"},
      {"2024-03-05T18:00:00+05:30", "Ada", "Good evening Ada"},
      {"2024-03-05T00:00:00Z", "Ada", "Good morning Ada"},
      {"2024-03-05T23:59:59+01:00", "", "Good evening "},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.now);
    ReportScenario scenario;
    scenario.profile.Name = test.name;
    ASSERT_TRUE(scenario.Run(test.now).ok());
    ASSERT_GE(scenario.writes.size(), 2u);
    EXPECT_EQ(scenario.writes[1],
              std::string(test.greeting) + ", let's check your crypto on this fine day.\n\n");
  }
}

// The sign needs the exact code, so "usd" falls back to the pound. The amount is 15200 in all
// three rows because the fake's rate does not follow the currency.
TEST(ReportTest, PricesInTheSignOfTheExactBaseCurrency) {
  const struct {
    const char* base_currency;
    const char* total_line;
  } cases[] = {
      {"EUR", "\nTotal: €15200.00 at 14:03:07\n"},
      {"USD", "\nTotal: $15200.00 at 14:03:07\n"},
      {"usd", "\nTotal: £15200.00 at 14:03:07\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.base_currency);
    ReportScenario scenario;
    scenario.profile.BaseCurrency = test.base_currency;
    ASSERT_TRUE(scenario.Run().ok());
    // Banner, greeting, two holdings, total and comparison make six writes, with the total at
    // index 4.
    ASSERT_EQ(scenario.writes.size(), 6u);
    EXPECT_EQ(scenario.writes[4], test.total_line);
  }
}

// The line names the holding by its wallet key, "btc", and the price by the code in the answer,
// "BTC". The worth is 0.5 * 30000 * 0.8 = 12000.
TEST(ReportTest, KeepsTheWalletKeyAsStoredAndTheCodeAsAnswered) {
  ReportScenario scenario;
  WriteFile(scenario.home().WalletPath(), R"({"btc":0.5})");
  scenario.prices.rates = {{"btc", {"BTC", 30000}}};
  ASSERT_TRUE(scenario.Run().ok());
  EXPECT_EQ(scenario.prices.asked, std::vector<std::string>{"btc"});
  ASSERT_EQ(scenario.writes.size(), 5u);
  EXPECT_EQ(scenario.writes[2], "You have £12000.00 worth of btc (24000.00000 per BTC)\n");
}

TEST(ReportTest, AFailureReturnsItsErrorKeepsWhatWasPrintedAndSavesNothing) {
  const std::string header = BannerLine() + kGreeting;
  const struct {
    const char* name;
    const char* exchange_rate_error;  // nullptr: the rate arrives
    const char* wallet_text;          // nullptr: no wallet file
    const char* failing_currency;
    const char* expected_error;  // nullptr: the wallet loader's own
    std::string output;
  } cases[] = {
      {"rate lookup fails", "base currency must be GBP, EUR or USD", nullptr, "",
       "base currency must be GBP, EUR or USD", header},
      {"wallet cannot be read", nullptr, R"({"BTC":)", "", nullptr, header},
      {"second price fails", nullptr, R"({"BTC":0.5,"ETH":2})", "ETH",
       "API returned status code 500", header + kBitcoinLine},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    ReportScenario scenario;
    const std::string profile_before = scenario.ProfileText();
    fs::remove(scenario.home().WalletPath());
    if (test.wallet_text != nullptr) WriteFile(scenario.home().WalletPath(), test.wallet_text);
    std::string expected_error;
    if (test.expected_error != nullptr) {
      expected_error = test.expected_error;
    } else {
      store::Wallet wallet;
      // The expected words come from the loader itself, so the row checks that Report passes them
      // on unchanged. They must not be empty, or a successful run would match them too.
      expected_error = wallet.GetFromJsonFile(scenario.files()).text();
      ASSERT_FALSE(expected_error.empty());
    }
    if (test.exchange_rate_error != nullptr) {
      scenario.prices.exchange_rate_error = Error::Failure(test.exchange_rate_error);
    }
    // Rows with an empty name here fail before GetRates is called; lookup_error matters only to
    // the ETH row.
    scenario.prices.failing_currency = test.failing_currency;
    scenario.prices.lookup_error = Error::Failure("API returned status code 500");

    Error error = scenario.Run();
    EXPECT_EQ(error.text(), expected_error);
    EXPECT_EQ(scenario.Output(), test.output);
    EXPECT_EQ(scenario.ProfileText(), profile_before);
    EXPECT_EQ(scenario.profile.LastCheckedAmount, 14000);
    // A failed rate lookup leaves the wallet file unread, so not created.
    EXPECT_EQ(fs::exists(scenario.home().WalletPath()), test.wallet_text != nullptr);
  }
}

// The profile object has a token of its own, which gets each row past the welcome; the rate's
// token and base currency come from the file. Valid JSON with a member of the wrong kind gets the
// same message as broken JSON.
TEST(ReportTest, AsksForTheRateWithWhatTheProfileFileHoldsWhenTheRateIsAsked) {
  const std::string header = BannerLine() + kGreeting;
  const struct {
    const char* name;
    const char* profile_text;  // nullptr: no profile file
    std::vector<std::string> asked_with;
    std::string error;
  } cases[] = {
      {"a change made since start-up",
       R"({"token":"n3w","baseCurrency":"EUR"})",
       {"n3w", "EUR"},
       ""},
      {"no profile file", nullptr, {}, "error reading profile.json so cannot get API token"},
      {"a profile that is not JSON",
       R"({"token":"t",)",
       {},
       "error unmarshalling profile.json so cannot get API token"},
      {"a member of the wrong kind",
       R"({"token":"t","name":7})",
       {},
       "error unmarshalling profile.json so cannot get API token"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    ReportScenario scenario;
    fs::remove(scenario.home().ProfilePath());
    if (test.profile_text != nullptr) WriteFile(scenario.home().ProfilePath(), test.profile_text);
    const Error error = scenario.Run();
    EXPECT_EQ(error.text(), test.error);
    EXPECT_EQ(scenario.prices.asked_with, test.asked_with);
    if (!test.error.empty()) {
      // Banner and greeting are written before the profile file is read, so they stand even when
      // that read fails.
      EXPECT_EQ(scenario.Output(), header);
    }
  }
}

// Without a wallet file the early look fails and nothing is prefetched. After the rate the wallet
// is created empty, and with no codes GetRates is skipped too, which leaves "rate" as the one
// call. The unreadable wallet gives the same list because loading it after the rate is an error.
TEST(ReportTest, AsksForThePricesOfTheWalletAsItStandsWhileTheRateIsAwaited) {
  const struct {
    const char* name;
    const char* wallet_text;  // nullptr: no wallet file
    std::vector<std::string> calls;
    std::vector<std::string> prefetched;
  } cases[] = {
      {"readable wallet", R"({"BTC":0.5,"ETH":2})", {"prefetch", "rate", "rates"}, {"BTC", "ETH"}},
      // Nothing is created before the rate, and a wallet that cannot be
      // read fails as before: after the rate.
      {"no wallet file", nullptr, {"rate"}, {}},
      {"unreadable wallet", R"({"BTC":)", {"rate"}, {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    ReportScenario scenario;
    fs::remove(scenario.home().WalletPath());
    if (test.wallet_text != nullptr) {
      WriteFile(scenario.home().WalletPath(), test.wallet_text);
    }
    // Starts true, so that the row without a wallet can pass only if the hook ran and found no
    // file.
    bool wallet_existed_during_the_rate = true;
    scenario.prices.while_rate_awaited = [&] {
      wallet_existed_during_the_rate = fs::exists(scenario.home().WalletPath());
    };
    (void)scenario.Run();
    EXPECT_EQ(scenario.prices.calls, test.calls);
    EXPECT_EQ(scenario.prices.prefetched, test.prefetched);
    EXPECT_EQ(wallet_existed_during_the_rate, test.wallet_text != nullptr);
  }
}

// ETH is prefetched but not valued, because the wallet written during the rate holds 1 BTC and
// 1000 DOGE: 24000 + 1000 * 0.08 = 24080, and 10080 / 14000 is 72 percent.
TEST(ReportTest, ValuesTheWalletAsItStandsOnceTheRateHasCome) {
  ReportScenario scenario;
  scenario.prices.rates["DOGE"] = {"DOGE", 0.1};
  scenario.prices.while_rate_awaited = [&] {
    WriteFile(scenario.home().WalletPath(), R"({"BTC":1,"DOGE":1000})");
  };
  ASSERT_TRUE(scenario.Run().ok());
  EXPECT_EQ(scenario.prices.prefetched, (std::vector<std::string>{"BTC", "ETH"}));
  EXPECT_EQ(scenario.prices.asked, (std::vector<std::string>{"BTC", "DOGE"}));
  EXPECT_EQ(scenario.Output(),
            BannerLine() + kGreeting + "You have £24000.00 worth of BTC (24000.00000 per BTC)\n" +
                "You have £80.00 worth of DOGE (0.08000 per DOGE)\n" +
                "\nTotal: £24080.00 at 14:03:07\n"
                "This is £10080.00 (72.00%) more than when you last checked at 09:15:00\n");
}

// The closing save must change just the last check and keep the name stored meanwhile. Writing out
// the whole object as it was at the start, with "Ada" in it, would undo the other run.
TEST(ReportTest, KeepsWhatAnotherRunSavedWhileThePricesWereAwaited) {
  ReportScenario scenario;
  scenario.prices.while_waiting = [&scenario] {
    store::Profile other_run;
    other_run.FileUrl = scenario.profile.FileUrl;
    ASSERT_TRUE(other_run.GetFromJsonFile(scenario.files()).ok());
    ASSERT_TRUE(other_run.SetNameAndSave(scenario.files(), "Grace").ok());
  };
  ASSERT_TRUE(scenario.Run().ok());
  EXPECT_EQ(scenario.ProfileText(), scenario.SavedProfile("15200", "Grace"));
}

// The damage comes after the profile was read for the rate, so the report runs to its end and only
// the closing save is given up. A file broken before that read ends the report with an error
// instead.
TEST(ReportTest, NeverWritesOverAProfileItCannotReadBack) {
  ReportScenario scenario;
  const std::string damaged = R"({"name":"Grace",)";
  scenario.prices.while_waiting = [&] { WriteFile(scenario.home().ProfilePath(), damaged); };
  ASSERT_TRUE(scenario.Run().ok());
  EXPECT_EQ(scenario.Output(), BannerLine() + kGreeting + kBitcoinLine + kEtherLine + kTotalLine +
                                   "This is £1200.00 (8.57%) more than when you last checked at "
                                   "09:15:00\n");
  EXPECT_EQ(scenario.ProfileText(), damaged);
}

}  // namespace
}  // namespace vy::commands
