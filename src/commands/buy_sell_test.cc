/*
 * Runs Buy and Sell on a wallet file in a temporary home and compares the error text, the lines
 * printed and the text of the file afterwards. RunTrade turns a table row into one of the two
 * commands and collects its lines. The first test covers trades that are made and trades that are
 * refused. The other two put a fault-injecting file system under the same commands: a rename that
 * fails leaves the old wallet in place, while a folder sync that fails comes after the new one is
 * there, so the trade counts as made. Each row has a home of its own, so no wallet carries over.
 */
#include "commands/buy_sell.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fault_injecting_file_system.h"
#include "tests/support/files.h"
#include "tests/support/home_data_files.h"
#include "tests/support/temporary_home.h"

namespace vy::commands {
namespace {

using namespace test_support;

// What the wallet file holds: its text, or nothing at all.
constexpr const char* kNoFile = nullptr;

// Picks the command of a row, so that purchases and sales, whose option enums differ, can share
// one table.
enum class Trade { kBuy, kSell };

// The two lines a trade prints once its wallet is saved.
std::vector<std::string> Holdings(const std::string& code, const std::string& previous,
                                  const std::string& now) {
  // Takes the code as it is printed, already upper-cased, and the numbers as text in their printed
  // form, which can differ from the form in the file: 1000000 prints as "1e+06".
  return {"Previous holdings of " + code + " : " + previous + "\n",
          "New holdings of " + code + " : " + now + "\n"};
}

// Runs `trade` in `context`, `option` being --set for a purchase and --all
// for a sale, and keeps each line it writes.
Error RunTrade(Context context, Trade trade, const std::vector<std::string>& arguments, bool option,
               std::vector<std::string>* lines) {
  // The context is a copy, so the caller's own is left as it was; its other members, such as a
  // `warn` set by the test, stay in force.
  context.write_line = [lines](std::string_view text) { lines->emplace_back(text); };
  if (trade == Trade::kBuy) {
    return Buy(context, arguments, option ? Purchase::kSetHolding : Purchase::kAddToHolding);
  }
  return Sell(context, arguments, option ? Sale::kWholeHolding : Sale::kAmount);
}

TEST(BuySellCommandTest, ChangesTheHoldingOrRefusesAndLeavesTheFileAlone) {
  const struct {
    const char* what;
    Trade trade;
    // Position decides the meaning. A lone "BTC" is an amount without a code for a plain buy or
    // sell, but the code itself for sell --all, which reads its first argument as the code.
    std::vector<std::string> arguments;
    // With --set the amount replaces the holding: buying 2 on top of 0.75 gives 2, where a plain
    // buy would give 2.75.
    bool option;
    // Written as it stands, so a row can start from a wallet with its keys out of order, or from
    // one whose holding is a string and cannot be loaded.
    const char* wallet_before;  // kNoFile: no wallet file
    // The text shows which step refused the trade. A NaN gets past the check for negative amounts,
    // because comparing NaN with 0 is false, and is stopped when the wallet is turned into JSON.
    std::string error;          // "" when the trade is made
    // Empty for a refused trade. A sell --all of a code not held still prints 0 and 0: looking up
    // the previous holding adds an entry at 0, the sale erases it, and a missing entry counts as
    // 0.
    std::vector<std::string> lines;
    // Missing arguments and codes that are not UTF-8 are refused before the wallet is touched, so
    // no file appears. An amount is read after loading, so a bad one leaves a new "{}" behind.
    // Selling 1 of 1 leaves an entry of 0, while --all takes the entry out.
    const char* wallet_after;  // kNoFile: still no wallet file
  } cases[] = {
      {"buy adds to the holding",
       Trade::kBuy,
       {"0.25", "BTC"},
       false,
       "{\"BTC\":0.5}",
       "",
       Holdings("BTC", "0.5", "0.75"),
       "{\"BTC\":0.75}"},
      {"buy --set makes it the holding",
       Trade::kBuy,
       {"2", "BTC"},
       true,
       "{\"BTC\":0.75,\"ETH\":1}",
       "",
       Holdings("BTC", "0.75", "2"),
       "{\"BTC\":2,\"ETH\":1}"},
      {"a new code is upper-cased and kept in byte order",
       Trade::kBuy,
       {"1000000", "doge"},
       false,
       "{\"ETH\":1,\"BTC\":1}",
       "",
       Holdings("DOGE", "0", "1e+06"),
       "{\"BTC\":1,\"DOGE\":1000000,\"ETH\":1}"},
      {"a code upper-cased beyond ASCII",
       Trade::kBuy,
       {"0.00001", "\xC3\xA9th"},
       false,
       "{}",
       "",
       Holdings("\xC3\x89TH", "0", "1e-05"),
       "{\"\xC3\x89TH\":0.00001}"},
      {"a missing wallet file is made",
       Trade::kBuy,
       {"1", "BTC"},
       false,
       kNoFile,
       "",
       Holdings("BTC", "0", "1"),
       "{\"BTC\":1}"},
      {"an amount with digit separators",
       Trade::kBuy,
       {"1_000.5", "X"},
       false,
       "{}",
       "",
       Holdings("X", "0", "1000.5"),
       "{\"X\":1000.5}"},
      {"a hexadecimal amount",
       Trade::kBuy,
       {"0x1p-2", "BTC"},
       false,
       "{}",
       "",
       Holdings("BTC", "0", "0.25"),
       "{\"BTC\":0.25}"},
      {"an amount with an exponent",
       Trade::kSell,
       {"5e-1", "BTC"},
       false,
       "{\"BTC\":2}",
       "",
       Holdings("BTC", "2", "1.5"),
       "{\"BTC\":1.5}"},
      {"sell to zero keeps the entry",
       Trade::kSell,
       {"1", "btc"},
       false,
       "{\"BTC\":1}",
       "",
       Holdings("BTC", "1", "0"),
       "{\"BTC\":0}"},
      {"sell --all removes the entry",
       Trade::kSell,
       {"btc"},
       true,
       "{\"BTC\":1.5,\"ETH\":2}",
       "",
       Holdings("BTC", "1.5", "0"),
       "{\"ETH\":2}"},
      {"sell --all of a code not held",
       Trade::kSell,
       {"BTC"},
       true,
       "{\"ETH\":2}",
       "",
       Holdings("BTC", "0", "0"),
       "{\"ETH\":2}"},

      {"buy of a negative amount",
       Trade::kBuy,
       {"-1", "BTC"},
       false,
       "{\"BTC\":1}",
       "amount must be positive",
       {},
       "{\"BTC\":1}"},
      {"sell of a negative amount",
       Trade::kSell,
       {"-1", "BTC"},
       false,
       "{\"BTC\":1}",
       "amount must be positive",
       {},
       "{\"BTC\":1}"},
      {"an amount that is not a number",
       Trade::kBuy,
       {"1,000", "BTC"},
       false,
       "{\"BTC\":1}",
       "cannot read \"1,000\" as an amount: not a number",
       {},
       "{\"BTC\":1}"},
      {"an amount out of range",
       Trade::kSell,
       {"1e400", "BTC"},
       false,
       "{\"BTC\":1}",
       "cannot read \"1e400\" as an amount: out of range",
       {},
       "{\"BTC\":1}"},
      // The wallet is loaded before the amount is read.
      {"a bad amount still makes the missing wallet",
       Trade::kBuy,
       {"abc", "BTC"},
       false,
       kNoFile,
       "cannot read \"abc\" as an amount: not a number",
       {},
       "{}"},
      {"an amount the wallet file cannot hold",
       Trade::kBuy,
       {"nan", "BTC"},
       false,
       "{\"BTC\":1}",
       "json: unsupported value: NaN",
       {},
       "{\"BTC\":1}"},
      {"buy without a code",
       Trade::kBuy,
       {"BTC"},
       false,
       kNoFile,
       "please specify an amount and currency",
       {},
       kNoFile},
      {"buy without arguments",
       Trade::kBuy,
       {},
       true,
       kNoFile,
       "please specify an amount and currency",
       {},
       kNoFile},
      {"buy with an empty amount",
       Trade::kBuy,
       {"", "BTC"},
       false,
       "{\"BTC\":1}",
       "please specify an amount and currency",
       {},
       "{\"BTC\":1}"},
      {"sell without a code",
       Trade::kSell,
       {"BTC"},
       false,
       kNoFile,
       "please specify a currency",
       {},
       kNoFile},
      {"sell --all without a code",
       Trade::kSell,
       {},
       true,
       kNoFile,
       "please specify a currency",
       {},
       kNoFile},
      {"sell with an empty amount",
       Trade::kSell,
       {"", "BTC"},
       false,
       "{\"BTC\":1}",
       "please specify an amount",
       {},
       "{\"BTC\":1}"},
      {"buy of a code that is not UTF-8",
       Trade::kBuy,
       {"1", "BT\xFF"},
       false,
       kNoFile,
       "currency must be valid UTF-8",
       {},
       kNoFile},
      {"sell --all of a code that is not UTF-8",
       Trade::kSell,
       {"\xC3"},
       true,
       "{\"BTC\":1}",
       "currency must be valid UTF-8",
       {},
       "{\"BTC\":1}"},
      {"sell of more than is held",
       Trade::kSell,
       {"1.5", "btc"},
       false,
       "{\"BTC\":1}",
       "you do not have enough BTC to sell",
       {},
       "{\"BTC\":1}"},
      {"sell of a code not held",
       Trade::kSell,
       {"0.1", "ETH"},
       false,
       "{\"BTC\":1}",
       "you do not have enough ETH to sell",
       {},
       "{\"BTC\":1}"},
      {"a holding that is not a number",
       Trade::kBuy,
       {"1", "BTC"},
       false,
       "{\"BTC\":\"1\"}",
       "json: cannot read string into map entry \"BTC\" of type number",
       {},
       "{\"BTC\":\"1\"}"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    TemporaryHome home;
    // The folder is there in every row, so a kNoFile row lacks the wallet file and not its folder.
    home.MakeDataDirectory();
    if (row.wallet_before) WriteFile(home.WalletPath(), row.wallet_before);
    std::vector<std::string> lines;
    const Error error =
        RunTrade(Context{DataFilesIn(home)}, row.trade, row.arguments, row.option, &lines);
    EXPECT_EQ(error.ok() ? "" : error.text(), row.error);
    EXPECT_EQ(lines, row.lines);
    if (row.wallet_after) {
      // Compares the exact text, so the key order and number form of a saved wallet count too, and
      // a refused trade must not even rewrite the file in another form.
      EXPECT_EQ(ReadFile(home.WalletPath()), row.wallet_after);
    } else {
      // Creating an empty wallet would be a failure here: these rows must be refused before the
      // wallet is loaded.
      EXPECT_FALSE(Exists(home.WalletPath()));
    }
  }
}

TEST(BuySellCommandTest, AFailedSaveIsTheErrorAndNothingClaimsTheChange) {
  // The trades are all valid for a holding of 1 BTC, so the injected failure is the one thing that
  // can stop them.
  const struct {
    const char* what;
    Trade trade;
    std::vector<std::string> arguments;
    bool option;
  } cases[] = {
      {"buy", Trade::kBuy, {"1", "BTC"}, false},
      {"sell", Trade::kSell, {"0.5", "BTC"}, false},
      {"sell --all", Trade::kSell, {"BTC"}, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    TemporaryHome home;
    home.MakeDataDirectory();
    WriteFile(home.WalletPath(), "{\"BTC\":1}");
    FaultInjectingFileSystem file_system(home.DataDirectory());
    // The wallet already exists, so the first rename is the one that would put the trade's new
    // text in place.
    file_system.FailCall(FaultInjectingFileSystem::Call::kRename, 1);
    std::vector<std::string> lines;
    const Error error = RunTrade(Context{store::DataFiles(&file_system, home.path())}, row.trade,
                                 row.arguments, row.option, &lines);
    EXPECT_EQ(error.ok() ? "" : error.text(), "rename " + home.WalletPath() + ": injected failure");
    // ChangeHolding returns a failed save before it reaches its two write_line calls, so the user
    // is not shown a holding that was not stored.
    EXPECT_EQ(lines, std::vector<std::string>{});
    EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":1}");
  }
}

// The wallet is replaced once the rename is made: a failed sync of its
// folder after that is no failed trade, which the user would make again.
TEST(BuySellCommandTest, ATradeWhoseFolderCannotBeSyncedIsMadeShownAndWarnedOf) {
  const struct {
    const char* what;
    Trade trade;
    std::vector<std::string> arguments;
    bool option;
    const char* wallet_before;  // kNoFile: no wallet file
    // With a wallet in place the trade's save makes the first sync, hence 1. Without one, the
    // empty wallet is written first and takes sync 1, so the trade's own is 2.
    int failed_sync;            // the folder's sync that fails, counting from 1
    std::vector<std::string> lines;
    // Has no kNoFile case, since in each row the trade is made and leaves a wallet.
    const char* wallet_after;
  } cases[] = {
      {"buy",
       Trade::kBuy,
       {"1", "ETH"},
       false,
       "{\"ETH\":1}",
       1,
       Holdings("ETH", "1", "2"),
       "{\"ETH\":2}"},
      {"sell --all",
       Trade::kSell,
       {"ETH"},
       true,
       "{\"ETH\":1}",
       1,
       Holdings("ETH", "1", "0"),
       "{}"},
      // The empty wallet a first trade writes holds nothing of the user's,
      // and its sync is dropped; the trade's own is not.
      {"a first buy, its own sync failing",
       Trade::kBuy,
       {"1", "ETH"},
       false,
       kNoFile,
       2,
       Holdings("ETH", "0", "1"),
       "{\"ETH\":1}"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    TemporaryHome home;
    home.MakeDataDirectory();
    if (row.wallet_before != kNoFile) WriteFile(home.WalletPath(), row.wallet_before);
    FaultInjectingFileSystem file_system(home.DataDirectory());
    file_system.FailCall(FaultInjectingFileSystem::Call::kSyncDirectory, row.failed_sync);
    Context context{store::DataFiles(&file_system, home.path())};
    std::vector<std::string> warnings;
    // Set before RunTrade, which replaces write_line alone, so warnings and printed lines are
    // collected apart.
    context.warn = [&warnings](std::string_view text) { warnings.emplace_back(text); };
    std::vector<std::string> lines;
    const Error error = RunTrade(context, row.trade, row.arguments, row.option, &lines);
    // The sync failure must not come back as an error: ChangeHolding lets a save that is merely
    // not durable go on to the printing, and the failure is then passed on as a warning.
    EXPECT_EQ(error.ok() ? "" : error.text(), "");
    EXPECT_EQ(lines, row.lines);
    EXPECT_EQ(ReadFile(home.WalletPath()), row.wallet_after);
    // An ASSERT, because the checks below read warnings[0]; it leaves the test when there is none.
    // Exactly one is wanted, for a single save that may be lost.
    ASSERT_EQ(warnings.size(), 1u);
    // Then the folder, as the system names it (Windows in a form of its own).
    const std::string saved =
        home.WalletPath() + " is saved, but may not survive a power cut: sync directory ";
    // Compares just the start, up to where the folder's name begins; the next check looks for the
    // cause after it, so the name itself may take any form.
    EXPECT_EQ(warnings[0].substr(0, saved.size()), saved) << warnings[0];
    EXPECT_NE(warnings[0].find(": injected failure"), std::string::npos) << warnings[0];
  }
}

}  // namespace
}  // namespace vy::commands
