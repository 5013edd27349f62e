// Root in another user's home (sudo -E keeps the user's HOME): what it
// makes there must be the user's, and a link that someone else planted
// there must not lead its reads and writes to a file of their choosing.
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

constexpr char kOtherOwner[] =
    "a link owned by neither root nor its target's owner, which root does not follow";
constexpr char kToNothing[] = "a link whose target does not exist, which root does not follow";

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

TEST(RootInAUserHomeTest, FollowsOnlyTheLinksTheirTargetsOwnerCouldHaveMade) {
  if (!IsRoot()) GTEST_SKIP() << "only root is kept from links of other users'";
  const struct {
    const char* name;
    Owner link;
    bool target_exists;
    Owner target;
    // A link of root's between the data file's link and the target.
    bool through_root_link;
    const char* refusal;
  } cases[] = {
      {"another user's link to a file of root's", kUser, true, kRoot, false, kOtherOwner},
      {"another user's link to nothing", kUser, false, kRoot, false, kToNothing},
      {"root's link to nothing", kRoot, false, kRoot, false, kToNothing},
      {"root's link to another user's link to a file of root's", kRoot, true, kRoot, true,
       kOtherOwner},
      {"the user's link to the user's file", kUser, true, kUser, false, ""},
      {"root's link to the user's file", kRoot, true, kUser, false, ""},
      {"root's link to a file of root's", kRoot, true, kRoot, false, ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TemporaryHome home;
    const std::string elsewhere = home.path() + "/elsewhere";
    const std::string folder = home.path() + "/vy";
    fs::create_directory(elsewhere);
    fs::create_directory(folder);
    SetOwner(folder, kUser);
    const std::string target = elsewhere + "/wallet.json";
    if (row.target_exists) {
      WriteFile(target, "{}");
      SetOwner(target, row.target);
    }
    const std::string path = folder + "/wallet.json";
    if (row.through_root_link) {
      fs::create_symlink(target, folder + "/planted");
      SetOwner(folder + "/planted", kUser);
      fs::create_symlink("planted", path);
    } else {
      fs::create_symlink("../elsewhere/wallet.json", path);
    }
    SetOwner(path, row.link);
    const std::string refusal =
        *row.refusal == '\0' ? "" : "open " + path + ": " + std::string(row.refusal);

    std::string contents;
    const Error read = SystemFileSystem()->ReadWholeFile(path, &contents);
    EXPECT_EQ(read.text(), refusal);
    EXPECT_FALSE(read.IsNotFound()) << "a caller would create the file";
    EXPECT_EQ(ReplaceUnderLock(path, "{\"BTC\":1}", 0644).text(), refusal);

    EXPECT_EQ(ReadFile(target), !row.target_exists ? "" : refusal.empty() ? "{\"BTC\":1}" : "{}");
    EXPECT_EQ(Exists(target), row.target_exists);
    if (row.target_exists) {
      EXPECT_EQ(OwnerOf(target), row.target);
    }
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(Entries(elsewhere), row.target_exists ? std::vector<std::string>{"wallet.json"}
                                                    : std::vector<std::string>{});
  }
}

TEST(RootInAUserHomeTest, FollowsNoFolderLinkOfAnotherUsersToElsewhere) {
  if (!IsRoot()) GTEST_SKIP() << "only root is kept from links of other users'";
  const struct {
    const char* name;
    bool target_exists;
    const char* refusal;
  } cases[] = {
      {"to a folder of root's", true, kOtherOwner},
      {"to nothing", false, kToNothing},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TemporaryHome home;
    SetOwner(home.path(), kUser);
    const std::string roots = home.path() + "/root-only";
    if (row.target_exists) fs::create_directory(roots);
    const std::string folder = home.path() + "/vy";
    fs::create_symlink("root-only", folder);
    SetOwner(folder, kUser);
    const std::string path = folder + "/wallet.json";

    std::string contents;
    EXPECT_EQ(SystemFileSystem()->ReadWholeFile(path, &contents).text(),
              "open " + folder + ": " + row.refusal);
    if (row.target_exists) {
      EXPECT_EQ(ReplaceUnderLock(path, "{}", 0644).text(), "open " + folder + ": " + row.refusal);
      EXPECT_TRUE(Entries(roots).empty());
    } else {
      // The read above is what a first run meets; the folder is not made
      // where the link leads either.
      bool created = true;
      (void)SystemFileSystem()->CreateDirectoryIfMissing(folder, 0755, &created);
      EXPECT_FALSE(created);
      EXPECT_FALSE(Exists(roots));
    }
    EXPECT_TRUE(fs::is_symlink(folder));
  }
}

TEST(RootInAUserHomeTest, AnyoneElseFollowsTheirLinksAsBefore) {
  if (!IsRoot()) GTEST_SKIP() << "only root can become the unprivileged user";
  TemporaryHome home;
  fs::create_directory(home.path() + "/vy");
  fs::create_symlink("../dotfiles/wallet.json", home.path() + "/vy/wallet.json");
  fs::create_directory(home.path() + "/dotfiles");
  GiveToUnprivilegedUser(home.path());
  const std::string path = home.path() + "/vy/wallet.json";

  // A link to a file not made yet is how a user keeps their data
  // elsewhere from the start.
  EXPECT_EQ(AsUnprivilegedUser([&] { return ReplaceUnderLock(path, "{}", 0644).text(); }), "");
  EXPECT_EQ(ReadFile(home.path() + "/dotfiles/wallet.json"), "{}");
  EXPECT_EQ(OwnerOf(home.path() + "/dotfiles/wallet.json"), kUser);
}

}  // namespace
}  // namespace vy::platform
