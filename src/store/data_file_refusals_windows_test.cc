// Every save of the data store meeting a data folder whose lock cannot be
// taken, or a data file that is read-only: Windows's read-only attribute
// binds every user, so the tests need no other.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/wide_text_windows.h"
#include "tests/support/files.h"
#include "tests/support/home_data_files.h"
#include "tests/support/store_operations.h"
#include "tests/support/target_system.h"
#include "tests/support/temporary_home.h"

namespace vy::store {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// What the data files hold before each test.
const char kProfileText[] = "{\"name\":\"Ada\"}";
const char kWalletText[] = "{\"BTC\":1}";

TEST(DataFileRefusalsTest, NothingIsSavedOrCreatedWithoutTheLock) {
  TemporaryHome home;
  home.MakeDataDirectory();
  WriteFile(home.ProfilePath(), kProfileText);
  WriteFile(home.WalletPath(), kWalletText);
  // A folder where the lock's file should be.
  fs::create_directory(home.DataDirectory() + "/" + kSystem.lock_file);
  const std::string lock_failure =
      "lock " + home.DataDirectory() + ": " + kSystem.directory_in_the_way;

  // Reading takes no lock; every save needs it.
  EXPECT_EQ(RunStoreOperations(DataFilesIn(home), kEveryStoreOperation),
            StoreOutcomes(kEveryStoreOperation, [&](const std::string& name) {
              return Loads(name) ? "" : lock_failure;
            }));
  EXPECT_EQ(ReadFile(home.ProfilePath()), kProfileText);
  EXPECT_EQ(ReadFile(home.WalletPath()), kWalletText);

  // Nor is a missing file created: not the profile of a first run, not the
  // wallet that a load or a change would start with.
  fs::remove(home.ProfilePath());
  fs::remove(home.WalletPath());
  const std::vector<std::string> creating = {"profile load", "wallet load", "wallet change"};
  EXPECT_EQ(RunStoreOperations(DataFilesIn(home), creating),
            StoreOutcomes(creating, [&](const std::string&) { return lock_failure; }));
  EXPECT_EQ(Entries(home.DataDirectory()), std::vector<std::string>{kSystem.lock_file});
}

TEST(DataFileRefusalsTest, AReadOnlyFileIsNeverReplaced) {
  TemporaryHome home;
  home.MakeDataDirectory();
  WriteFile(home.ProfilePath(), kProfileText);
  WriteFile(home.WalletPath(), kWalletText);
  for (const std::string& path : {home.ProfilePath(), home.WalletPath()}) {
    ASSERT_TRUE(SetFileAttributesW(platform::Widen(path).c_str(), FILE_ATTRIBUTE_READONLY));
  }

  EXPECT_EQ(RunStoreOperations(DataFilesIn(home), kEveryStoreOperation),
            StoreOutcomes(kEveryStoreOperation, [&](const std::string& name) -> std::string {
              if (Loads(name)) return "";
              return "open " + (OnTheWallet(name) ? home.WalletPath() : home.ProfilePath()) + ": " +
                     kSystem.read_only_file;
            }));
  EXPECT_EQ(ReadFile(home.ProfilePath()), kProfileText);
  EXPECT_EQ(ReadFile(home.WalletPath()), kWalletText);
  EXPECT_EQ(Entries(home.DataDirectory()),
            (std::vector<std::string>{kSystem.lock_file, "profile.json", "wallet.json"}));
  // Else the home's removal would fail.
  for (const std::string& path : {home.ProfilePath(), home.WalletPath()}) {
    SetFileAttributesW(platform::Widen(path).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

}  // namespace
}  // namespace vy::store
