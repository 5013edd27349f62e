// A data folder on a file system that takes no more: full, out of inodes,
// or read-only. A first trade then cannot write its empty wallet, and the
// user is told why, not that the wallet is missing. Each file system is a
// small tmpfs that the test mounts over the data folder, as only root may.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/unprivileged_user_posix.h"
#include "tests/support/vy_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

// A tmpfs mounted at a folder for as long as this lives.
class MountedTmpfs {
 public:
  MountedTmpfs(const std::string& folder, const std::string& options) : folder_(folder) {
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      failure_ = std::strerror(errno);
    }
  }
  ~MountedTmpfs() {
    if (failure_.empty()) umount2(folder_.c_str(), MNT_DETACH);
  }
  MountedTmpfs(const MountedTmpfs&) = delete;
  MountedTmpfs& operator=(const MountedTmpfs&) = delete;

  // Why it could not be mounted; empty when it is.
  const std::string& failure() const { return failure_; }

  bool MakeReadOnly() const {
    return mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::string folder_;
  std::string failure_;
};

TEST(FullFileSystemsTest, AFirstTradeWhoseEmptyWalletCannotBeWrittenSaysWhy) {
  if (!IsRoot()) GTEST_SKIP() << "only root can mount the file systems these cases need";
  const struct {
    const char* what;
    // One page holds the first run's profile and no more; two inodes hold
    // the folder and that profile.
    const char* options;
    bool read_only;
    std::string failure;  // after the wallet's path
  } cases[] = {
      {"full", "size=4k", false, "write {wallet}: no space left on device"},
      {"out of inodes", "nr_inodes=2", false, "open {wallet}: no space left on device"},
      {"read-only", "size=64k", true, "open {wallet}: read-only file system"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    TemporaryHome home;
    home.MakeDataDirectory();
    MountedTmpfs file_system(home.DataDirectory(), row.options);
    if (!file_system.failure().empty()) {
      GTEST_SKIP() << "tmpfs cannot be mounted here: " << file_system.failure();
    }
    ExpectSuccess(RunVy(home, {"get", "profile"}), "Name: Chief\nToken: \nBase Currency: GBP\n");
    if (row.read_only) {
      ASSERT_TRUE(file_system.MakeReadOnly()) << std::strerror(errno);
    }
    std::string failure = row.failure;
    failure.replace(failure.find("{wallet}"), 8, home.WalletPath());
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"buy", "1", "BTC"}, std::vector<std::string>{"get", "wallet"}}) {
      SCOPED_TRACE(CommandLineText(arguments));
      ExpectFailure(RunVy(home, arguments), failure);
      EXPECT_EQ(Entries(home.DataDirectory()), std::vector<std::string>{"profile.json"});
    }
  }
}

}  // namespace
}  // namespace vy::e2e
