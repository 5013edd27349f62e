#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/directory_lock.h"
#include "tests/support/files.h"
#include "tests/support/temporary_home.h"

namespace vy::platform {
namespace {

using namespace test_support;

TEST(DirectoryOfTest, KeepsEverythingBeforeTheLastSlash) {
  struct Case {
    std::string path;
    std::string directory;
  };
  const Case cases[] = {
      {"/home/ada/vy/wallet.json", "/home/ada/vy"},
      {"vy/wallet.json", "vy"},
      {"C:\\Users\\Ada/vy/profile.json", "C:\\Users\\Ada/vy"},  // only "/" separates
      {"/wallet.json", "/"},
      {"wallet.json", "."},
      {"", "."},
      {"vy/", "vy"},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(DirectoryOf(row.path), row.directory) << "path: " << row.path;
  }
}

// Another run may hold the lock of the file's own folder meanwhile.
TEST(ReplaceFileTest, WritesNothingUnderTheLockOfAnotherFolder) {
  TemporaryHome home;
  const std::string locked = home.path() + "/locked";
  const std::string other = home.path() + "/other";
  std::filesystem::create_directory(locked);
  std::filesystem::create_directory(other);
  const auto lock = HoldLock(locked);
  ASSERT_NE(lock, nullptr);
  const std::string path = other + "/wallet.json";
  EXPECT_EQ(ReplaceFile(SystemFileSystem(), *lock, path, "{}", 0644).text(),
            "replace " + path + ": the lock held is on " + locked + ", not on the file's folder");
  EXPECT_FALSE(Exists(path));
  EXPECT_TRUE(Entries(other).empty());
}

}  // namespace
}  // namespace vy::platform
