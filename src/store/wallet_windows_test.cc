#include "store/wallet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/file_system.h"
#include "tests/support/directory_lock.h"
#include "tests/support/files.h"
#include "tests/support/home_data_files.h"
#include "tests/support/temporary_home.h"

namespace vy::store {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// Windows locks per handle, so a thread of this process stands in for
// another run of vy.
TEST(WalletLoadTest, NeverWritesAnEmptyWalletOverAPurchaseMadeWhileItWaited) {
  TemporaryHome home;
  home.MakeDataDirectory();
  std::promise<void> locked;
  std::thread buyer([&] {
    // A first purchase, under way while the wallet below finds no file.
    const auto lock = HoldLock(home.DataDirectory());
    locked.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(platform::ReplaceFile(platform::SystemFileSystem(), *lock, home.WalletPath(),
                                      "{\"BTC\":1}", 0644)
                    .ok());
  });
  locked.get_future().wait();
  Wallet wallet;
  EXPECT_TRUE(wallet.GetFromJsonFile(DataFilesIn(home)).ok());
  buyer.join();
  EXPECT_EQ(wallet.holdings, (json::NumberMap{{"BTC", 1}}));
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":1}");
}

}  // namespace
}  // namespace vy::store
