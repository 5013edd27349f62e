#include "store/wallet.h"

#include <gtest/gtest.h>
#include <windows.h>
// windows.h names its own ReplaceFile through a macro; ours is meant here.
#undef ReplaceFile

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/files.h"
#include "platform/test_home.h"
#include "platform/system_message_windows.h"

namespace vy::store {
namespace {

namespace fs = std::filesystem;
using platform::TestHome;

// Windows locks per handle, so a thread of this process stands in for
// another run of vy.
TEST(WalletLoadTest, NeverWritesAnEmptyWalletOverAPurchaseMadeWhileItWaited) {
  TestHome home;
  home.MakeDataDirectory();
  std::promise<void> locked;
  std::thread buyer([&] {
    // A first purchase, under way while the wallet below finds no file.
    const platform::DirectoryLock lock(home.DataDirectory());
    locked.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(platform::ReplaceFile(lock, home.WalletPath(), "{\"BTC\":1}", 0644).ok());
  });
  locked.get_future().wait();
  Wallet wallet;
  EXPECT_TRUE(wallet.GetFromJsonFile().ok());
  buyer.join();
  EXPECT_EQ(wallet.holdings, (json::NumberMap{{"BTC", 1}}));
  EXPECT_EQ(TestHome::Read(home.WalletPath()), "{\"BTC\":1}");
}

TEST(WalletLoadTest, NeverCreatesTheDataDirectory) {
  TestHome home;
  Wallet wallet;
  EXPECT_EQ(wallet.GetFromJsonFile().text(),
            "open " + home.WalletPath() + ": " + platform::SystemMessage(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(fs::exists(home.DataDirectory()));
}

TEST(WalletLoadTest, NeverOverwritesAFileThatExistsButCannotBeRead) {
  TestHome home;
  home.MakeDataDirectory();
  fs::create_directory(home.WalletPath());
  Wallet wallet;
  EXPECT_EQ(wallet.GetFromJsonFile().text(),
            "open " + home.WalletPath() + ": " + platform::SystemMessage(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(fs::is_directory(home.WalletPath()));
}

TEST(WalletResetTest, ReportsAFailedWriteOrAMissingUserProfile) {
  TestHome home;
  home.MakeDataDirectory();
  fs::create_directory(home.WalletPath());
  Wallet wallet;
  EXPECT_EQ(wallet.Reset().text(),
            "open " + home.WalletPath() + ": " + platform::SystemMessage(ERROR_ACCESS_DENIED));
  platform::ScopedEnvironment no_profile("USERPROFILE", nullptr);
  EXPECT_EQ(wallet.Reset().text(), "%userprofile% is not defined");
}

}  // namespace
}  // namespace vy::store
