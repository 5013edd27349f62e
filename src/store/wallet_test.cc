/*
 * Runs the wallet against real files in a temporary home: loading, changing with a save, and
 * resetting. A test usually writes the file's text, calls one method on a wallet, then compares
 * the returned error, the text left on disk and the holdings in memory, since a failure can affect
 * each differently. One test runs two threads to show that a whole load, change and save happens
 * under a single hold of the lock.
 */
#include "store/wallet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/home_data_files.h"
#include "tests/support/target_system.h"
#include "tests/support/temporary_home.h"

namespace vy::store {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

TEST(WalletLoadTest, CreatesAMissingFileAsAnEmptyWallet) {
  TemporaryHome home;
  home.MakeDataDirectory();
  Wallet wallet;
  ASSERT_TRUE(wallet.GetFromJsonFile(DataFilesIn(home)).ok());
  EXPECT_TRUE(wallet.holdings.empty());
  EXPECT_EQ(ReadFile(home.WalletPath()), "{}");
}

TEST(WalletLoadTest, ReadsEntriesUnderTheirKeysExactlyAsWritten) {
  TemporaryHome home;
  home.MakeDataDirectory();
  // The rows fix how loose the decoding is: "BTC" and "btc" stay two entries, a null amount counts
  // as 0, the last of two equal keys wins, and a bare null is an empty wallet.
  const struct {
    const char* text;
    json::NumberMap expected;
  } cases[] = {
      {"{\"BTC\":0.5,\"btc\":1}", {{"BTC", 0.5}, {"btc", 1}}},
      {"{\"BTC\":null}", {{"BTC", 0}}},
      {"{\"BTC\":1,\"BTC\":2}", {{"BTC", 2}}},
      {"null", {}},
      {" {} ", {}},
  };
  for (const auto& row : cases) {
    WriteFile(home.WalletPath(), row.text);
    Wallet wallet;
    Error error = wallet.GetFromJsonFile(DataFilesIn(home));
    EXPECT_TRUE(error.ok()) << row.text << ": " << error.text();
    EXPECT_EQ(wallet.holdings, row.expected) << row.text;
  }
}

TEST(WalletLoadTest, RefusesTextsThatAreNotAWalletAndLeavesTheFile) {
  TemporaryHome home;
  home.MakeDataDirectory();
  // Valid JSON of the wrong shape, an amount given as a string, a cut-off object and an empty
  // file. The empty file exists, so it is an error and is not filled with "{}" the way a missing
  // one is.
  for (const char* text : {"{\"BTC\":\"0.5\"}", "[]", "\"BTC\"", "1", "true", "{", ""}) {
    WriteFile(home.WalletPath(), text);
    Wallet wallet;
    EXPECT_FALSE(wallet.GetFromJsonFile(DataFilesIn(home)).ok()) << text;
    EXPECT_EQ(ReadFile(home.WalletPath()), text);
  }
}

// A change that puts `entries` into the holdings.
std::function<Error(json::NumberMap*)> Setting(const json::NumberMap& entries) {
  // Captures a copy of `entries`: callers pass temporaries, and the returned function may run
  // after they are gone.
  return [entries](json::NumberMap* holdings) {
    for (const auto& [code, amount] : entries) (*holdings)[code] = amount;
    return Error();
  };
}

TEST(WalletChangeAndSaveTest, WritesKeysInByteOrderAndRefusesAmountsThatAreNotFinite) {
  TemporaryHome home;
  home.MakeDataDirectory();
  Wallet wallet;
  ASSERT_TRUE(
      wallet
          .ChangeAndSave(DataFilesIn(home),
                         Setting({{"btc", 1}, {"ETH", 2}, {"BTC", 0.5}, {"\xC3\x89TH", 1e21}}))
          .ok());
  // Bytes decide the order, not the alphabet: "B" is 0x42, "E" 0x45, "b" 0x62 and the first byte
  // of the last key 0xC3, so "btc" follows "ETH". The amount 1e21 comes back in exponent form with
  // an explicit plus sign.
  const std::string written = "{\"BTC\":0.5,\"ETH\":2,\"btc\":1,\"\xC3\x89TH\":1e+21}";
  EXPECT_EQ(ReadFile(home.WalletPath()), written);

  const struct {
    double amount;
    const char* word;
  } not_finite[] = {{-std::numeric_limits<double>::infinity(), "-Inf"},
                    {std::numeric_limits<double>::infinity(), "+Inf"},
                    {std::nan(""), "NaN"}};
  // Each round loads the file afresh, so the amount refused in one round is not there in the next,
  // and the three finite checks of the text all compare with the first save.
  for (const auto& row : not_finite) {
    EXPECT_EQ(wallet.ChangeAndSave(DataFilesIn(home), Setting({{"DOGE", row.amount}})).text(),
              std::string("json: unsupported value: ") + row.word);
    EXPECT_EQ(ReadFile(home.WalletPath()), written) << row.word;
  }
}

TEST(WalletChangeAndSaveTest, ChangesTheFileAsItStandsAndWritesOnlyWhatSucceeded) {
  // The cases capture this by reference, so it has to outlive the table.
  const Error refused = Error::Failure("you do not have enough BTC to sell");
  const struct {
    const char* name;
    const char* before;  // nullptr: no wallet file
    std::function<Error(json::NumberMap*)> change;
    std::string error;
    const char* after;
    json::NumberMap in_memory;
  } cases[] = {
      {"stale wallet in memory",
       "{\"BTC\":1}",
       Setting({{"ETH", 2}}),
       "",
       "{\"BTC\":1,\"ETH\":2}",
       {{"BTC", 1}, {"ETH", 2}}},
      {"null file", "null", Setting({{"BTC", 2}}), "", "{\"BTC\":2}", {{"BTC", 2}}},
      // The file is created by the load, before the change can fail.
      {"missing file, failed change",
       nullptr,
       [&](json::NumberMap*) { return refused; },
       refused.text(),
       "{}",
       {}},
      {"failed change",
       "{\"BTC\":1}",
       [&](json::NumberMap* holdings) {
         // Erases before failing, to show that the two sides part: the wallet in memory ends empty
         // while the file still holds BTC.
         holdings->erase("BTC");
         return refused;
       },
       refused.text(),
       "{\"BTC\":1}",
       {}},
      {"file that is not a wallet",
       "{\"BTC\":",
       [](json::NumberMap*) -> Error {
         // Runs only if the change is called although decoding failed.
         ADD_FAILURE() << "changed a wallet that could not be read";
         return Error();
       },
       "unexpected end of JSON input",
       "{\"BTC\":",
       {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    TemporaryHome home;
    home.MakeDataDirectory();
    if (test.before != nullptr) WriteFile(home.WalletPath(), test.before);
    Wallet wallet;
    // An entry that no file contains. If it turned up in the file or in memory afterwards, the
    // change would have been built on the old holdings.
    wallet.holdings = {{"OLD", 5}};
    EXPECT_EQ(wallet.ChangeAndSave(DataFilesIn(home), test.change).text(), test.error);
    EXPECT_EQ(ReadFile(home.WalletPath()), test.after);
    EXPECT_EQ(wallet.holdings, test.in_memory);
  }
}

// The lock does the same between threads as between runs.
TEST(WalletChangeAndSaveTest, ConcurrentChangesNeverLoseEachOther) {
  TemporaryHome home;
  home.MakeDataDirectory();
  WriteFile(home.WalletPath(), "{\"BTC\":1}");
  // Fulfilled from inside the change, which means the other thread has loaded the file and still
  // holds the lock.
  std::promise<void> loaded;
  std::thread other_run([&] {
    Wallet wallet;
    EXPECT_TRUE(wallet
                    .ChangeAndSave(DataFilesIn(home),
                                   [&](json::NumberMap* holdings) {
                                     loaded.set_value();
                                     // Holds the lock while the main thread starts its own
                                     // ChangeAndSave. Without the lock, that call would load BTC
                                     // as 1 during this pause and one of the two saves would be
                                     // lost.
                                     std::this_thread::sleep_for(std::chrono::milliseconds(200));
                                     (*holdings)["BTC"] += 1;
                                     return Error();
                                   })
                    .ok());
  });
  loaded.get_future().wait();
  Wallet wallet;
  const Error error = wallet.ChangeAndSave(DataFilesIn(home), Setting({{"ETH", 2}}));
  other_run.join();
  EXPECT_TRUE(error.ok()) << error.text();
  // The second change waited, loaded the BTC amount of 1 + 1 = 2 and added ETH to it. A load made
  // before the first save would have given BTC 1 here.
  EXPECT_EQ(wallet.holdings, (json::NumberMap{{"BTC", 2}, {"ETH", 2}}));
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":2,\"ETH\":2}");
}

TEST(WalletResetTest, EmptiesTheFileAndLeavesTheWalletInMemory) {
  TemporaryHome home;
  home.MakeDataDirectory();
  WriteFile(home.WalletPath(), "{\"BTC\":0.5}");
  Wallet wallet;
  // Loads first, so that there is something in memory for the reset to leave alone.
  ASSERT_TRUE(wallet.GetFromJsonFile(DataFilesIn(home)).ok());
  ASSERT_TRUE(wallet.Reset(DataFilesIn(home)).ok());
  EXPECT_EQ(ReadFile(home.WalletPath()), "{}");
  EXPECT_EQ(wallet.holdings, (json::NumberMap{{"BTC", 0.5}}));
}

TEST(WalletLoadTest, NeverCreatesTheDataDirectory) {
  // MakeDataDirectory is left out on purpose here: the load may create the file but not the folder
  // around it, so the open fails.
  TemporaryHome home;
  Wallet wallet;
  EXPECT_EQ(wallet.GetFromJsonFile(DataFilesIn(home)).text(),
            "open " + home.WalletPath() + ": " + kSystem.missing_directory);
  EXPECT_FALSE(fs::exists(home.DataDirectory()));
}

// A directory where the wallet file should be: loading never replaces it,
// and a reset says why it cannot.
TEST(WalletLoadTest, NeverOverwritesAFileThatExistsButCannotBeRead) {
  TemporaryHome home;
  home.MakeDataDirectory();
  // A path that exists but cannot be read as a file takes the error path of the load and not the
  // one for a missing file.
  fs::create_directory(home.WalletPath());
  Wallet wallet;
  EXPECT_EQ(wallet.GetFromJsonFile(DataFilesIn(home)).text(),
            kSystem.unreadable_directory(home.WalletPath()));
  EXPECT_TRUE(fs::is_directory(home.WalletPath()));
}

TEST(WalletResetTest, ReportsAFailedWrite) {
  TemporaryHome home;
  home.MakeDataDirectory();
  fs::create_directory(home.WalletPath());
  Wallet wallet;
  // Reset does not read the old content, so the error comes from the attempt to write over the
  // directory.
  EXPECT_EQ(wallet.Reset(DataFilesIn(home)).text(),
            "open " + home.WalletPath() + ": " + kSystem.directory_in_the_way);
}

}  // namespace
}  // namespace vy::store
