// What the permissions of a file and its folder forbid a save, tried as an
// unprivileged user: root, who runs the tests, is stopped by no mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/support/directory_lock.h"
#include "tests/support/files.h"
#include "tests/support/temporary_home.h"
#include "tests/support/unprivileged_user_posix.h"

namespace vy::platform {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// ReplaceFile as every writer calls it, taking the lock itself, run as the
// unprivileged user: the text of its failure.
std::string ReplaceAsUnprivilegedUser(const std::string& path, const std::string& contents) {
  return AsUnprivilegedUser([&] { return ReplaceUnderLock(path, contents, 0644).text(); });
}

TEST(ReplaceFileTest, WritesNothingWhenTheLockCannotBeTaken) {
  if (!IsRoot()) GTEST_SKIP() << "only root can become the unprivileged user";
  TemporaryHome home;
  const std::string directory = home.path() + "/vy";
  fs::create_directory(directory);
  const std::string path = directory + "/wallet.json";
  WriteFile(path, "{\"BTC\":1}");
  GiveToUnprivilegedUser(home.path());
  // Writable and searchable, so that a save could go ahead, but not
  // readable, so that the folder cannot be opened to lock it.
  fs::permissions(directory, fs::perms(0300));

  EXPECT_EQ(ReplaceAsUnprivilegedUser(path, "{}"), "lock " + directory + ": permission denied");
  EXPECT_EQ(ReadFile(path), "{\"BTC\":1}");
  EXPECT_EQ(Entries(directory), std::vector<std::string>{"wallet.json"});
}

TEST(ReplaceFileTest, LeavesAFileTheUserMayNotWrite) {
  if (!IsRoot()) GTEST_SKIP() << "only root can become the unprivileged user";
  const struct {
    const char* name;
    fs::perms mode;
    bool linked;  // the data file is a link to a file elsewhere
    bool refused;
  } cases[] = {
      {"read-only file", fs::perms(0444), false, true},
      {"link to a read-only file", fs::perms(0444), true, true},
      {"writable file", fs::perms(0644), false, false},
      {"link to a writable file", fs::perms(0644), true, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TemporaryHome home;
    const std::string directory = home.path() + "/vy";
    fs::create_directory(directory);
    fs::create_directory(home.path() + "/elsewhere");
    const std::string path = directory + "/wallet.json";
    const std::string file = row.linked ? home.path() + "/elsewhere/wallet.json" : path;
    WriteFile(file, "{\"BTC\":1}");
    if (row.linked) fs::create_symlink("../elsewhere/wallet.json", path);
    GiveToUnprivilegedUser(home.path());
    fs::permissions(file, row.mode);

    EXPECT_EQ(ReplaceAsUnprivilegedUser(path, "{}"),
              row.refused ? "open " + path + ": permission denied" : "");
    EXPECT_EQ(ReadFile(file), row.refused ? "{\"BTC\":1}" : "{}");
    EXPECT_EQ(fs::status(file).permissions(), row.mode);
    EXPECT_EQ(fs::is_symlink(path), row.linked);
    EXPECT_EQ(Entries(directory), std::vector<std::string>{"wallet.json"});
    EXPECT_EQ(Entries(home.path() + "/elsewhere"),
              row.linked ? std::vector<std::string>{"wallet.json"} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace vy::platform
