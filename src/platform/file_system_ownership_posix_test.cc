// Root in another user's home (sudo -E keeps the user's HOME): what it
// makes there must be the user's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/support/directory_lock.h"
#include "tests/support/file_modes_posix.h"
#include "tests/support/files.h"
#include "tests/support/temporary_home.h"
#include "tests/support/unprivileged_user_posix.h"

namespace vy::platform {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// A group that is neither root's nor the unprivileged user's, so that a
// folder's group shows apart from its owner's own.
constexpr gid_t kFolderGroup = 4242;

struct Owner {
  uid_t user;
  gid_t group;
  bool operator==(const Owner& other) const { return user == other.user && group == other.group; }
};

std::ostream& operator<<(std::ostream& out, const Owner& owner) {
  return out << owner.user << ":" << owner.group;
}

// The owner of the link itself at `path`, or of the file.
Owner OwnerOf(const std::string& path) {
  struct stat status = {};
  if (lstat(path.c_str(), &status) != 0) return {static_cast<uid_t>(-1), static_cast<gid_t>(-1)};
  return {status.st_uid, status.st_gid};
}

void SetOwner(const std::string& path, const Owner& owner) {
  ASSERT_EQ(lchown(path.c_str(), owner.user, owner.group), 0) << path;
}

constexpr Owner kRoot = {0, 0};
constexpr Owner kUser = {kUnprivilegedUser, kUnprivilegedGroup};

TEST(RootInAUserHomeTest, WhatRootCreatesIsTheFolderOwners) {
  if (!IsRoot()) GTEST_SKIP() << "only root can make files of another user's";
  const struct {
    const char* name;
    Owner folder;
  } cases[] = {
      {"another user's folder", {kUnprivilegedUser, kFolderGroup}},
      {"root's own folder", kRoot},
      {"root's folder of another group", {0, kFolderGroup}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TemporaryHome home;
    const KnownUmask umask_022;
    SetOwner(home.path(), row.folder);
    const std::string folder = home.path() + "/vy";
    const std::string file = home.path() + "/wallet.json";
    // Another owner's file, which a save must leave that owner's.
    const std::string kept = home.path() + "/kept.json";
    WriteFile(kept, "{}");
    SetOwner(kept, {1234, 5678});

    bool created = false;
    ASSERT_TRUE(SystemFileSystem()->CreateDirectoryIfMissing(folder, 0755, &created).ok());
    EXPECT_TRUE(created);
    ASSERT_EQ(ReplaceUnderLock(file, "{}", 0644).text(), "");
    ASSERT_EQ(ReplaceUnderLock(kept, "{\"BTC\":1}", 0644).text(), "");

    // Root's own folder makes root's files, whatever its group: the
    // system's rules for the group stand there.
    const Owner made = row.folder.user == 0 ? kRoot : row.folder;
    EXPECT_EQ(OwnerOf(folder), made);
    EXPECT_EQ(OwnerOf(file), made);
    EXPECT_EQ(OwnerOf(kept), (Owner{1234, 5678}));
    EXPECT_EQ(Permissions(folder), 0755u);
    EXPECT_EQ(Permissions(file), 0644u);
    EXPECT_EQ(ReadFile(kept), "{\"BTC\":1}");
    EXPECT_EQ(Entries(home.path()), (std::vector<std::string>{"kept.json", "vy", "wallet.json"}));
  }
}

}  // namespace
}  // namespace vy::platform
