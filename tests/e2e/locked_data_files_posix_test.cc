// Runs that meet the data folder's lock held by another process, as it is
// while another vy saves, or for as long as one is stopped mid-save: a
// run that would change the files waits its turn, for a while.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/files.h"
#include "tests/support/lock_holder_posix.h"
#include "tests/support/vy_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;
using std::chrono::milliseconds;

TEST(LockedDataFilesTest, ARunWaitsForALockThatIsLetGoAndThenSaves) {
  TemporaryHome home;
  ExpectSuccess(RunVy(home, {"buy", "1", "BTC"}),
                "Previous holdings of BTC : 0\nNew holdings of BTC : 1\n");
  const LockHolder holder(home.DataDirectory(), milliseconds(1500));
  ASSERT_TRUE(holder.taken());
  ExpectSuccess(RunVy(home, {"buy", "1", "BTC"}),
                "Previous holdings of BTC : 1\nNew holdings of BTC : 2\n");
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":2}");
}

TEST(LockedDataFilesTest, ARunGivesUpOnALockThatIsNotLetGoAndChangesNothing) {
  TemporaryHome home;
  ExpectSuccess(RunVy(home, {"buy", "1", "BTC"}),
                "Previous holdings of BTC : 0\nNew holdings of BTC : 1\n");
  const std::string profile = ReadFile(home.ProfilePath());
  // Longer than any run waits, and well within the run's own time limit.
  const LockHolder holder(home.DataDirectory(), milliseconds(50'000));
  ASSERT_TRUE(holder.taken());
  ExpectFailure(
      RunVy(home, {"buy", "1", "BTC"}),
      "lock " + home.DataDirectory() + ": another vy has been changing the files for 10 seconds");
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":1}");
  EXPECT_EQ(ReadFile(home.ProfilePath()), profile);
  EXPECT_EQ(Entries(home.DataDirectory()),
            (std::vector<std::string>{"profile.json", "wallet.json"}));
  // Reading takes no lock.
  ExpectSuccess(RunVy(home, {"get", "wallet"}), "BTC: 1.00\n");
}

}  // namespace
}  // namespace vy::e2e
