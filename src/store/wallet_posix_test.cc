/*
 * Checks what depends on POSIX: permission bits, a lock held by another process, and symbolic
 * links. Each test works in its own temporary home and compares the file on disk, and where it
 * matters the wallet in memory, after a load or a save.
 */
#include "store/wallet.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/file_system.h"
#include "tests/support/directory_lock.h"
#include "tests/support/file_modes_posix.h"
#include "tests/support/files.h"
#include "tests/support/home_data_files.h"
#include "tests/support/temporary_home.h"

namespace vy::store {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

TEST(WalletWriteTest, GivesANewWalletFileMode0644) {
  TemporaryHome home;
  // A umask takes bits away from the mode of a new file: 0644 under 077 would come out as 0600.
  // The test needs a known one to expect an exact mode.
  const KnownUmask umask_022;
  home.MakeDataDirectory();
  Wallet wallet;
  ASSERT_TRUE(wallet.GetFromJsonFile(DataFilesIn(home)).ok());
  EXPECT_EQ(Permissions(home.WalletPath()), 0644u);

  // With the file gone, the save below has to create it again, so the mode is checked on that path
  // too.
  fs::remove(home.WalletPath());
  ASSERT_TRUE(wallet
                  .ChangeAndSave(DataFilesIn(home),
                                 [](json::NumberMap* holdings) {
                                   (*holdings)["BTC"] = 1;
                                   return Error();
                                 })
                  .ok());
  EXPECT_EQ(Permissions(home.WalletPath()), 0644u);
}

TEST(WalletLoadTest, NeverWritesAnEmptyWalletOverAPurchaseMadeWhileItWaited) {
  TemporaryHome home;
  home.MakeDataDirectory();
  // The pipe carries one byte from child to parent, sent once the child holds the lock.
  int locked[2];
  ASSERT_EQ(pipe(locked), 0);
  const pid_t buyer = fork();
  if (buyer == 0) {
    // A first purchase, under way while the wallet below finds no file.
    const auto lock = HoldLock(home.DataDirectory());
    (void)!write(locked[1], "x", 1);
    // Keeps the lock long enough for the parent to start its load and find no file.
    usleep(200 * 1000);
    // _exit ends the child without running the exit handlers it copied from the test process; its
    // status tells the parent whether the write succeeded.
    _exit(platform::ReplaceFile(platform::SystemFileSystem(), *lock, home.WalletPath(),
                                "{\"BTC\":1}", 0644)
                  .ok()
              ? 0
              : 1);
  }
  char byte;
  // Blocks until the child has the lock. Loading earlier could create "{}" first and miss the case
  // under test.
  ASSERT_EQ(read(locked[0], &byte, 1), 1);
  close(locked[0]);
  close(locked[1]);
  Wallet wallet;
  EXPECT_TRUE(wallet.GetFromJsonFile(DataFilesIn(home)).ok());
  int status = 0;
  waitpid(buyer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(wallet.holdings, (json::NumberMap{{"BTC", 1}}));
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":1}");
}

TEST(WalletLoadTest, NeverOverwritesALinkToItself) {
  TemporaryHome home;
  home.MakeDataDirectory();
  // Opening such a link fails with "too many levels" and not with "no such file", so it must not
  // count as a missing wallet.
  fs::create_symlink("wallet.json", home.WalletPath());  // a link to itself
  Wallet wallet;
  EXPECT_FALSE(wallet.GetFromJsonFile(DataFilesIn(home)).ok());
  EXPECT_TRUE(fs::is_symlink(home.WalletPath()));
}

}  // namespace
}  // namespace vy::store
