// Every load and save of the data store meeting a data file it must
// refuse: one that is not a regular file, a folder whose lock cannot be
// taken, a file the user may not write. The last two are tried as an
// unprivileged user, since root, who runs the tests, is stopped by no mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/profile.h"
#include "store/wallet.h"
#include "tests/support/files.h"
#include "tests/support/home_data_files.h"
#include "tests/support/store_operations.h"
#include "tests/support/temporary_home.h"
#include "tests/support/unprivileged_user_posix.h"

namespace vy::store {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

TEST(DataFileRefusalsTest, NothingButARegularFileIsReadOrWritten) {
  const struct {
    const char* name;
    bool linked;  // each data file is a link to a FIFO elsewhere
  } cases[] = {{"FIFOs", false}, {"links to FIFOs", true}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TemporaryHome home;
    home.MakeDataDirectory();
    fs::create_directory(home.path() + "/elsewhere");
    for (const char* name : {"profile.json", "wallet.json"}) {
      const std::string fifo =
          (row.linked ? home.path() + "/elsewhere/" : home.DataDirectory() + "/") + name;
      ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
      if (row.linked) fs::create_symlink(fifo, home.DataDirectory() + "/" + name);
    }
    EXPECT_EQ(RunStoreOperations(DataFilesIn(home), kEveryStoreOperation),
              StoreOutcomes(kEveryStoreOperation, [&](const std::string& name) {
                return "open " + (OnTheWallet(name) ? home.WalletPath() : home.ProfilePath()) +
                       ": not a regular file";
              }));
    EXPECT_EQ(Entries(home.DataDirectory()),
              (std::vector<std::string>{"profile.json", "wallet.json"}));
    for (const char* name : {"profile.json", "wallet.json"}) {
      EXPECT_EQ(fs::is_symlink(home.DataDirectory() + "/" + name), row.linked) << name;
      EXPECT_TRUE(fs::is_fifo(home.DataDirectory() + "/" + name)) << name;
    }
  }
}

TEST(DataFileRefusalsTest, NothingIsReadFromADeviceThatALinkLeadsTo) {
  TemporaryHome home;
  home.MakeDataDirectory();
  fs::create_symlink("/dev/zero", home.WalletPath());
  fs::create_symlink("/dev/zero", home.ProfilePath());
  const std::vector<std::string> loads = {"wallet load", "profile load"};
  EXPECT_EQ(RunStoreOperations(DataFilesIn(home), loads),
            StoreOutcomes(loads, [&](const std::string& name) {
              return "open " + (OnTheWallet(name) ? home.WalletPath() : home.ProfilePath()) +
                     ": not a regular file";
            }));
}

// What the data files hold before the tests below.
const char kProfileText[] = "{\"name\":\"Ada\"}";
const char kWalletText[] = "{\"BTC\":1}";

TEST(DataFileRefusalsTest, NothingIsSavedOrCreatedWithoutTheLock) {
  if (!IsRoot()) GTEST_SKIP() << "only root can become the unprivileged user";
  TemporaryHome home;
  home.MakeDataDirectory();
  WriteFile(home.ProfilePath(), kProfileText);
  WriteFile(home.WalletPath(), kWalletText);
  GiveToUnprivilegedUser(home.path());
  // Writable and searchable, so that a save could go ahead, but not
  // readable, so that the folder cannot be opened to lock it.
  fs::permissions(home.DataDirectory(), fs::perms(0300));
  const std::string lock_failure = "lock " + home.DataDirectory() + ": permission denied";

  // Reading takes no lock; every save needs it.
  EXPECT_EQ(AsUnprivilegedUser(
                [&] { return RunStoreOperations(DataFilesIn(home), kEveryStoreOperation); }),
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
  EXPECT_EQ(AsUnprivilegedUser([&] { return RunStoreOperations(DataFilesIn(home), creating); }),
            StoreOutcomes(creating, [&](const std::string&) { return lock_failure; }));
  EXPECT_TRUE(Entries(home.DataDirectory()).empty());
}

TEST(DataFileRefusalsTest, AFileTheUserMayNotWriteIsNeverReplaced) {
  if (!IsRoot()) GTEST_SKIP() << "only root can become the unprivileged user";
  TemporaryHome home;
  home.MakeDataDirectory();
  WriteFile(home.ProfilePath(), kProfileText);
  WriteFile(home.WalletPath(), kWalletText);
  GiveToUnprivilegedUser(home.path());
  fs::permissions(home.ProfilePath(), fs::perms(0444));
  fs::permissions(home.WalletPath(), fs::perms(0444));

  EXPECT_EQ(AsUnprivilegedUser(
                [&] { return RunStoreOperations(DataFilesIn(home), kEveryStoreOperation); }),
            StoreOutcomes(kEveryStoreOperation, [&](const std::string& name) -> std::string {
              if (Loads(name)) return "";
              return "open " + (OnTheWallet(name) ? home.WalletPath() : home.ProfilePath()) +
                     ": permission denied";
            }));
  EXPECT_EQ(ReadFile(home.ProfilePath()), kProfileText);
  EXPECT_EQ(ReadFile(home.WalletPath()), kWalletText);
  EXPECT_EQ(Entries(home.DataDirectory()),
            (std::vector<std::string>{"profile.json", "wallet.json"}));
}

}  // namespace
}  // namespace vy::store
