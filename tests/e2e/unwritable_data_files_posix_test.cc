// What permissions forbid vy, run as the user who owns the home: a data
// folder that cannot be opened to lock it, and data files that may not be
// written. Root, who runs the tests, is stopped by no mode, so vy runs here
// as an unprivileged user.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/file_modes_posix.h"
#include "tests/support/files.h"
#include "tests/support/unprivileged_user_posix.h"
#include "tests/support/vy_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

namespace fs = std::filesystem;

TEST(UnwritableDataFilesTest, AFolderThatCannotBeLockedFailsEverySaveAndChangesNothing) {
  if (!IsRoot()) GTEST_SKIP() << "only root can become the unprivileged user";
  TemporaryHome home;
  GiveToUnprivilegedUser(home.path());
  ExpectSuccess(RunVyAsUnprivilegedUser(home, {"buy", "1", "BTC"}),
                "Previous holdings of BTC : 0\nNew holdings of BTC : 1\n");
  const std::string profile = ReadFile(home.ProfilePath());
  // Writable and searchable, so that a save could go ahead, but not
  // readable, so that the folder cannot be opened to lock it.
  fs::permissions(home.DataDirectory(), fs::perms(0300));
  const std::string failure = "lock " + home.DataDirectory() + ": permission denied";

  // Purchases at the same moment, which unlocked would lose each other's.
  constexpr int kRuns = 20;
  std::vector<RunResult> purchases(kRuns);
  std::vector<std::thread> runs;
  for (RunResult& purchase : purchases) {
    runs.emplace_back([&] { purchase = RunVyAsUnprivilegedUser(home, {"buy", "1", "BTC"}); });
  }
  for (std::thread& run : runs) run.join();
  for (int i = 0; i < kRuns; ++i) {
    SCOPED_TRACE("purchase " + std::to_string(i));
    ExpectFailure(purchases[i], failure);
  }
  ExpectFailure(RunVyAsUnprivilegedUser(home, {"set", "name", "Ada"}), failure);
  ExpectFailure(RunVyAsUnprivilegedUser(home, {"reset"}), failure);
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":1}");
  EXPECT_EQ(ReadFile(home.ProfilePath()), profile);
  // Reading takes no lock.
  ExpectSuccess(RunVyAsUnprivilegedUser(home, {"get", "wallet"}), "BTC: 1.00\n");

  // Nor is a first profile or a first wallet created.
  fs::remove(home.WalletPath());
  ExpectFailure(RunVyAsUnprivilegedUser(home, {"get", "wallet"}), failure);
  fs::remove(home.ProfilePath());
  ExpectFailure(RunVyAsUnprivilegedUser(home, {"--help"}), failure);
  EXPECT_TRUE(Entries(home.DataDirectory()).empty());
}

TEST(UnwritableDataFilesTest, ADataFileTheUserMayNotWriteIsNeverReplaced) {
  if (!IsRoot()) GTEST_SKIP() << "only root can become the unprivileged user";
  TemporaryHome home;
  GiveToUnprivilegedUser(home.path());
  ExpectSuccess(RunVyAsUnprivilegedUser(home, {"buy", "1", "BTC"}),
                "Previous holdings of BTC : 0\nNew holdings of BTC : 1\n");
  ExpectSuccess(RunVyAsUnprivilegedUser(home, {"set", "name", "Ada"}), "");
  const std::string profile = ReadFile(home.ProfilePath());
  fs::permissions(home.ProfilePath(), fs::perms(0444));
  fs::permissions(home.WalletPath(), fs::perms(0444));

  const std::string wallet_failure = "open " + home.WalletPath() + ": permission denied";
  const std::string profile_failure = "open " + home.ProfilePath() + ": permission denied";
  ExpectFailure(RunVyAsUnprivilegedUser(home, {"buy", "1", "BTC"}), wallet_failure);
  ExpectFailure(RunVyAsUnprivilegedUser(home, {"sell", "--all", "BTC"}), wallet_failure);
  ExpectFailure(RunVyAsUnprivilegedUser(home, {"reset", "--wallet-only"}), wallet_failure);
  ExpectFailure(RunVyAsUnprivilegedUser(home, {"set", "name", "Grace"}), profile_failure);
  ExpectFailure(RunVyAsUnprivilegedUser(home, {"reset"}), profile_failure);
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":1}");
  EXPECT_EQ(ReadFile(home.ProfilePath()), profile);
  EXPECT_EQ(Permissions(home.WalletPath()), 0444u);
  EXPECT_EQ(Permissions(home.ProfilePath()), 0444u);
  EXPECT_EQ(Entries(home.DataDirectory()),
            (std::vector<std::string>{"profile.json", "wallet.json"}));
}

}  // namespace
}  // namespace vy::e2e
