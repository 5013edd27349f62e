// Buying and selling as a user does it: the holdings printed, the wallet
// file's bytes after every run, and every way a trade is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/target_system.h"
#include "tests/support/vy_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

namespace fs = std::filesystem;

// What the wallet file holds: its text, or nothing at all.
constexpr const char* kNoFile = nullptr;

// One run of the program in a home of its own. The expected exit status has no member, because
// ExpectTrades derives it from standard_error: empty text means 0, anything else means 2.
struct TradeCase {
  // A plain pointer rather than a string, so that a missing file (null) stays distinct from a file
  // with text in it.
  const char* wallet_before;  // kNoFile: no wallet file
  std::vector<std::string> arguments;
  std::string standard_output;
  std::string standard_error;
  // Compared byte for byte, so key order and number form count. With kNoFile the run must leave no
  // wallet file behind.
  const char* wallet_after;
};

// The amounts are passed as text, because the printed form can differ from the stored one: a
// million prints as 1e+06 but is stored as 1000000. The code is passed as the program prints it,
// in capitals.
std::string Holdings(const std::string& code, const std::string& previous, const std::string& now) {
  return "Previous holdings of " + code + " : " + previous + "\nNew holdings of " + code + " : " +
         now + "\n";
}

// Runs the rows independently: a new home for each means no row sees the wallet of the one before.
// The trace names the command and the starting wallet, since a failure inside the loop would
// otherwise not tell which row it belongs to.
void ExpectTrades(const std::vector<TradeCase>& cases) {
  for (const TradeCase& row : cases) {
    SCOPED_TRACE(CommandLineText(row.arguments) + " with wallet " +
                 (row.wallet_before ? row.wallet_before : "(none)"));
    TemporaryHome home;
    // Made by hand so that the wallet can be put in it before the program has ever run in this
    // home.
    fs::create_directory(home.DataDirectory());
    if (row.wallet_before) WriteFile(home.WalletPath(), row.wallet_before);
    const RunResult run = RunVy(home, row.arguments);
    EXPECT_EQ(run.standard_output, row.standard_output);
    EXPECT_EQ(run.standard_error, row.standard_error);
    // A row that expects an error text thereby expects status 2 as well, so a refusal that printed
    // its message but ended with 0 would fail here.
    EXPECT_EQ(run.exit_status, row.standard_error.empty() ? 0 : 2);
    if (row.wallet_after) {
      EXPECT_EQ(ReadFile(home.WalletPath()), row.wallet_after);
    } else {
      EXPECT_FALSE(Exists(home.WalletPath()));
    }
  }
}

// The runs share one home, so their order matters: every row starts from the holdings the previous
// one left. BTC goes 0, 0.5, 0.75, is set to 2 instead of raised by 2, drops to 1.5 and is then
// sold entirely.
TEST(BuySellTest, ReproducesTheWorkedExample) {
  TemporaryHome home;
  ExpectRuns(home, {
                       {{"buy", "0.5", "btc"}, Holdings("BTC", "0", "0.5"), "", 0},
                       {{"buy", "0.25", "BTC"}, Holdings("BTC", "0.5", "0.75"), "", 0},
                       {{"buy", "--set", "2", "BTC"}, Holdings("BTC", "0.75", "2"), "", 0},
                       {{"sell", "0.5", "BTC"}, Holdings("BTC", "2", "1.5"), "", 0},
                       {{"sell", "--all", "BTC"}, Holdings("BTC", "1.5", "0"), "", 0},
                       {{"buy", "1000000", "DOGE"}, Holdings("DOGE", "0", "1e+06"), "", 0},
                   });
  // Selling with --all removed the BTC entry instead of leaving it at 0.
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"DOGE\":1000000}");

  // With the entry gone, BTC counts as 0 held, so selling 3 is refused and the file keeps its
  // bytes.
  RunResult run = RunVy(home, {"sell", "3", "BTC"});
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "panic: you do not have enough BTC to sell\n");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"DOGE\":1000000}");

  // 0.3 and 0.1 have no exact binary form, and their difference as doubles is 0.19999999999999998.
  // The test pins that the result is neither rounded for the screen nor for the file.
  EXPECT_EQ(RunVy(home, {"buy", "0.3", "ETH"}).exit_status, 0);
  EXPECT_EQ(RunVy(home, {"sell", "0.1", "ETH"}).standard_output,
            Holdings("ETH", "0.3", "0.19999999999999998"));
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"DOGE\":1000000,\"ETH\":0.19999999999999998}");
}

// The wallet must still be missing after each refusal. Loading a missing wallet creates it as {},
// so its absence shows that these checks ran before the load. An empty word counts as one not
// given.
TEST(BuySellTest, ChecksArgumentsBeforeTouchingTheWallet) {
  ExpectTrades({
      {kNoFile, {"buy", "BTC"}, "", "panic: please specify an amount and currency\n", kNoFile},
      {kNoFile, {"buy"}, "", "panic: please specify an amount and currency\n", kNoFile},
      {kNoFile, {"buy", "", "BTC"}, "", "panic: please specify an amount and currency\n", kNoFile},
      {kNoFile, {"buy", "1", ""}, "", "panic: please specify an amount and currency\n", kNoFile},
      {kNoFile, {"sell", "BTC"}, "", "panic: please specify a currency\n", kNoFile},
      {kNoFile, {"sell", "--all"}, "", "panic: please specify a currency\n", kNoFile},
      {kNoFile, {"sell", "", "BTC"}, "", "panic: please specify an amount\n", kNoFile},
  });
}

// These refusals come after the load, and the wallet must come through unchanged. The -- before -1
// keeps it from being taken for an option. NaN is stopped by neither the sign check nor the
// holdings check, so it is refused when the wallet is turned into JSON; an infinite sale already
// fails because it exceeds the 1 held.
TEST(BuySellTest, RefusesAmountsThatAreNotUsableAndKeepsTheFile) {
  // In the last row the code is 99 letters plus a two-byte letter, 101 bytes in all. A cut at 100
  // would split that letter, so 99 bytes are named, followed by dots. The row before it has
  // exactly 100 bytes and is named whole.
  ExpectTrades({
      // The load comes first, so a missing wallet exists before the amount is read.
      {kNoFile,
       {"buy", "abc", "BTC"},
       "",
       "panic: cannot read \"abc\" as an amount: not a number\n",
       "{}"},
      {"{\"BTC\":1}",
       {"buy", "1,000", "BTC"},
       "",
       "panic: cannot read \"1,000\" as an amount: not a number\n",
       "{\"BTC\":1}"},
      {"{\"BTC\":1}",
       {"buy", "1e400", "BTC"},
       "",
       "panic: cannot read \"1e400\" as an amount: out of range\n",
       "{\"BTC\":1}"},
      {"{\"BTC\":1}",
       {"buy", "--", "-1", "BTC"},
       "",
       "panic: amount must be positive\n",
       "{\"BTC\":1}"},
      {"{\"BTC\":1}",
       {"sell", "--", "-1", "BTC"},
       "",
       "panic: amount must be positive\n",
       "{\"BTC\":1}"},
      {"{\"BTC\":1}",
       {"buy", "nan", "BTC"},
       "",
       "panic: json: unsupported value: NaN\n",
       "{\"BTC\":1}"},
      {"{\"BTC\":1}",
       {"buy", "Inf", "BTC"},
       "",
       "panic: json: unsupported value: +Inf\n",
       "{\"BTC\":1}"},
      {"{\"BTC\":1}",
       {"sell", "inf", "BTC"},
       "",
       "panic: you do not have enough BTC to sell\n",
       "{\"BTC\":1}"},
      {"{\"BTC\":1}",
       {"sell", "NaN", "BTC"},
       "",
       "panic: json: unsupported value: NaN\n",
       "{\"BTC\":1}"},
      {"{\"BTC\":1}",
       {"sell", "1.5", "btc"},
       "",
       "panic: you do not have enough BTC to sell\n",
       "{\"BTC\":1}"},
      {"{\"BTC\":\"1\"}",
       {"buy", "1", "BTC"},
       "",
       "panic: json: cannot read string into map entry \"BTC\" of type number\n",
       "{\"BTC\":\"1\"}"},
      // Of a long amount or code only the first hundred bytes are named.
      {"{\"BTC\":1}",
       {"buy", std::string(400, '9'), "BTC"},
       "",
       "panic: cannot read \"" + std::string(100, '9') + "\"... as an amount: out of range\n",
       "{\"BTC\":1}"},
      {"{\"BTC\":1}",
       {"sell", "1", std::string(100, 'x')},
       "",
       "panic: you do not have enough " + std::string(100, 'X') + " to sell\n",
       "{\"BTC\":1}"},
      {"{\"BTC\":1}",
       {"sell", "1", std::string(99, 'x') + "\xc3\xa9"},
       "",
       "panic: you do not have enough " + std::string(99, 'X') + "... to sell\n",
       "{\"BTC\":1}"},
  });
}

// Zero is a valid amount and leaves an entry of 0, as does selling exactly what is held; --all
// removes the entry instead, and adds none for a code not held. 1e-400 underflows to 0 and is
// accepted, while 1e400 is refused as out of range.
TEST(BuySellTest, RecordsTheEdgeCasesOfAmountsAndCodes) {
  // Codes are capitalised before the lookup, so a stored "btc" is not found by the argument btc:
  // BTC is null, counts as 0 and is removed, and "btc" stays. Saving sorts the keys, which puts
  // BTC before ETH. 0x1p-2 is 1/4, and the file writes 0.00001 where the screen shows 1e-05.
  ExpectTrades({
      {"{}", {"buy", "0", "eth"}, Holdings("ETH", "0", "0"), "", "{\"ETH\":0}"},
      {"{}", {"sell", "0", "eth"}, Holdings("ETH", "0", "0"), "", "{\"ETH\":0}"},
      {"{}", {"buy", "1e-400", "BTC"}, Holdings("BTC", "0", "0"), "", "{\"BTC\":0}"},
      {"{}", {"buy", "--", "-0", "BTC"}, Holdings("BTC", "0", "0"), "", "{\"BTC\":0}"},
      {"{}", {"buy", "0x1p-2", "BTC"}, Holdings("BTC", "0", "0.25"), "", "{\"BTC\":0.25}"},
      {"{}", {"buy", "1_000.5", "x"}, Holdings("X", "0", "1000.5"), "", "{\"X\":1000.5}"},
      {"{}",
       {"buy", "0.00001", "\xC3\xA9th"},
       Holdings("\xC3\x89TH", "0", "1e-05"),
       "",
       "{\"\xC3\x89TH\":0.00001}"},
      {"{}", {"buy", "1e21", "BTC"}, Holdings("BTC", "0", "1e+21"), "", "{\"BTC\":1e+21}"},
      {"{\"BTC\":1}", {"sell", "1", "BTC"}, Holdings("BTC", "1", "0"), "", "{\"BTC\":0}"},
      {"{\"ETH\":2}", {"sell", "--all", "BTC"}, Holdings("BTC", "0", "0"), "", "{\"ETH\":2}"},
      {"{\"ETH\":2,\"BTC\":0.5}",
       {"b", "0", "eth"},
       Holdings("ETH", "2", "2"),
       "",
       "{\"BTC\":0.5,\"ETH\":2}"},
      {"{\"btc\":1,\"BTC\":null}",
       {"s", "--all", "btc"},
       Holdings("BTC", "0", "0"),
       "",
       "{\"btc\":1}"},
      {"null", {"buy", "2", "BTC"}, Holdings("BTC", "0", "2"), "", "{\"BTC\":2}"},
      {"{\"BTC\":0.1}",
       {"buy", "0.2", "BTC"},
       Holdings("BTC", "0.1", "0.30000000000000004"),
       "",
       "{\"BTC\":0.30000000000000004}"},
      {kNoFile, {"buy", "1", "BTC", "ignored"}, Holdings("BTC", "0", "1"), "", "{\"BTC\":1}"},
  });
}

// Both trades get past their own checks and fail at the save. Even the wallet left by selling
// everything, {}, is two bytes and so exceeds the limit of 1.
TEST(BuySellTest, AFailedWriteIsReportedAndNothingClaimsTheChange) {
  TemporaryHome home;
  fs::create_directory(home.DataDirectory());
  const std::string before = "{\"BTC\":1}";
  WriteFile(home.WalletPath(), before);
  // A profile that is already there and names no path needs no write at start-up. Without it the
  // first write to hit the limit would be the profile's, not the wallet's.
  WriteFile(home.ProfilePath(), "{}");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"buy", "1000000000", "BTC"},
        std::vector<std::string>{"sell", "--all", "BTC"}}) {
    SCOPED_TRACE(CommandLineText(arguments));
    const RunResult run = RunVyWithFileSizeLimit(home, arguments, 1);
    // The holdings lines must not appear, since they would report a change that the file does not
    // have.
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.standard_error, "panic: write " + home.WalletPathAsVyNamesIt() + ": " +
                                      kSystem.file_too_large + "\n");
    EXPECT_EQ(run.exit_status, 2);
    // Also the precondition of the next round, which again needs 1 BTC in the file.
    EXPECT_EQ(ReadFile(home.WalletPath()), before);
  }
}

// The write that fails is the cause, not the wallet it left missing.
TEST(BuySellTest, AFirstTradeWhoseEmptyWalletCannotBeWrittenSaysWhy) {
  TemporaryHome home;
  fs::create_directory(home.DataDirectory());
  // Keeps the profile out of the way, so that creating the empty wallet is the first write to meet
  // the limit.
  WriteFile(home.ProfilePath(), "{}");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"buy", "1", "BTC"},
        std::vector<std::string>{"sell", "--all", "BTC"},
        std::vector<std::string>{"get", "wallet"}}) {
    SCOPED_TRACE(CommandLineText(arguments));
    ExpectFailure(RunVyWithFileSizeLimit(home, arguments, 1),
                  "write " + home.WalletPathAsVyNamesIt() + ": " + kSystem.file_too_large);
    // Not even an empty file may remain; it would also give the next command a different start.
    EXPECT_FALSE(Exists(home.WalletPath()));
  }
}

TEST(BuySellTest, AWalletThatCannotBeReadIsNeitherChangedNorReplaced) {
  TemporaryHome home;
  fs::create_directory(home.DataDirectory());
  // A directory under the wallet's name exists but cannot be read as a file. This differs from a
  // missing wallet, which a run would replace with a new {}.
  fs::create_directory(home.WalletPath());
  const RunResult run = RunVy(home, {"buy", "1", "BTC"});
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error,
            "panic: " + kSystem.unreadable_directory(home.WalletPathAsVyNamesIt()) + "\n");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_TRUE(fs::is_directory(home.WalletPath()));
}

// Each run reads the wallet, changes it and writes it back. If two runs read the same state, the
// later write would drop the earlier purchase and the totals would fall short.
TEST(BuySellTest, ConcurrentPurchasesNeverLoseAChange) {
  TemporaryHome home;
  // Creates the directory, profile and wallet up front, so that the threads compete over purchases
  // alone. ASSERT ends the test here, as the rest means nothing without them.
  ASSERT_EQ(RunVy(home, {"get", "wallet"}).exit_status, 0);
  constexpr int kRuns = 40;
  std::vector<std::thread> runs;
  // Sized before the threads start and never resized, so each thread can write its own element
  // without a lock. The -1 cannot be mistaken for success.
  std::vector<int> statuses(kRuns, -1);
  for (int i = 0; i < kRuns; ++i) {
    // The index is captured by value because the loop goes on changing i while the thread runs.
    runs.emplace_back([&, i] {
      // Twenty odd indexes buy 1 BTC each, giving 20, and twenty even ones buy 0.5 ETH each,
      // giving 10. Both amounts are exact in binary, so the totals do not depend on the order of
      // the runs.
      statuses[i] = RunVy(home, i % 2 ? std::vector<std::string>{"buy", "1", "BTC"}
                                      : std::vector<std::string>{"b", "0.5", "eth"})
                        .exit_status;
    });
  }
  // The statuses and the file may be read only after every thread has ended.
  for (std::thread& run : runs) run.join();
  for (int i = 0; i < kRuns; ++i) EXPECT_EQ(statuses[i], 0) << "run " << i;
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":20,\"ETH\":10}");
}

}  // namespace
}  // namespace vy::e2e
