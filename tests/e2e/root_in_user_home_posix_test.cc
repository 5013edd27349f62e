// vy run as root with another user's home, as `sudo -E vy buy 1 btc` runs
// it: the user must still be able to use what it made.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_modes_posix.h"
#include "tests/support/files.h"
#include "tests/support/unprivileged_user_posix.h"
#include "tests/support/vy_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

namespace fs = std::filesystem;

// "uid:gid" of the link itself at `path`, or of the file.
std::string OwnerOf(const std::string& path) {
  struct stat status = {};
  if (lstat(path.c_str(), &status) != 0) return "nothing";
  return std::to_string(status.st_uid) + ":" + std::to_string(status.st_gid);
}

const std::string kUser =
    std::to_string(kUnprivilegedUser) + ":" + std::to_string(kUnprivilegedGroup);

TEST(RootInAUserHomeTest, AFirstRunLeavesTheUserFilesTheyCanUse) {
  if (!IsRoot()) GTEST_SKIP() << "only root runs in another user's home";
  TemporaryHome home;
  GiveToUnprivilegedUser(home.path());
  {
    const KnownUmask umask_022;
    ExpectSuccess(RunVy(home, {"buy", "1", "btc"}),
                  "Previous holdings of BTC : 0\nNew holdings of BTC : 1\n");
  }
  for (const std::string& path : {home.DataDirectory(), home.ProfilePath(), home.WalletPath()}) {
    EXPECT_EQ(OwnerOf(path), kUser) << path;
  }
  EXPECT_EQ(Permissions(home.DataDirectory()), 0755u);
  EXPECT_EQ(Permissions(home.ProfilePath()), 0600u);
  EXPECT_EQ(Permissions(home.WalletPath()), 0644u);
  EXPECT_EQ(Entries(home.DataDirectory()),
            (std::vector<std::string>{"profile.json", "wallet.json"}));

  ExpectSuccess(RunVyAsUnprivilegedUser(home, {"get", "profile"}),
                "Name: Chief\nToken: \nBase Currency: GBP\n");
  ExpectSuccess(RunVyAsUnprivilegedUser(home, {"buy", "1", "btc"}),
                "Previous holdings of BTC : 1\nNew holdings of BTC : 2\n");
  ExpectSuccess(RunVyAsUnprivilegedUser(home, {"set", "name", "Ada"}), "");
  // And root's later saves leave them the user's.
  ExpectSuccess(RunVy(home, {"sell", "1", "btc"}),
                "Previous holdings of BTC : 2\nNew holdings of BTC : 1\n");
  EXPECT_EQ(OwnerOf(home.WalletPath()), kUser);
  EXPECT_EQ(OwnerOf(home.ProfilePath()), kUser);
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":1}");
}

}  // namespace
}  // namespace vy::e2e
