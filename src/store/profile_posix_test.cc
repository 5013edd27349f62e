#include "store/profile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/test_file_modes_posix.h"
#include "platform/test_home.h"

namespace vy::store {
namespace {

namespace fs = std::filesystem;
using platform::Permissions;
using platform::TestHome;

TEST(ProfileLoadTest, GivesTheDataDirectoryAndTheProfileTheirModes) {
  TestHome home;
  platform::KnownUmask umask_022;
  Profile profile;
  profile.FileUrl = home.ProfilePath();
  ASSERT_TRUE(profile.GetFromJsonFile().ok());
  EXPECT_EQ(Permissions(home.DataDirectory()), 0755u);
  EXPECT_EQ(Permissions(home.ProfilePath()), 0600u);
  ASSERT_TRUE(profile.SetNameAndSave("Ada").ok());
  EXPECT_EQ(Permissions(home.ProfilePath()), 0600u);
}

TEST(ProfileLoadTest, LeavesAnExistingDataDirectoryAsItIs) {
  TestHome home;
  home.MakeDataDirectory();
  fs::permissions(home.DataDirectory(), fs::perms(0700));
  Profile profile;
  profile.FileUrl = home.ProfilePath();
  ASSERT_TRUE(profile.GetFromJsonFile().ok());
  EXPECT_EQ(Permissions(home.DataDirectory()), 0700u);
  EXPECT_EQ(TestHome::Read(home.ProfilePath()).size(), 66u);
}

TEST(ProfileLoadTest, NeverOverwritesAFileThatExistsButCannotBeRead) {
  TestHome home;
  home.MakeDataDirectory();
  fs::create_directory(home.ProfilePath());
  Profile profile;
  profile.FileUrl = home.ProfilePath();
  EXPECT_EQ(profile.GetFromJsonFile().text(), "read " + home.ProfilePath() + ": is a directory");
  EXPECT_TRUE(fs::is_directory(home.ProfilePath()));
}

TEST(ProfileLoadTest, NeedsAHomeDirectory) {
  TestHome home;
  unsetenv("HOME");
  Profile profile;
  profile.FileUrl = home.ProfilePath();
  EXPECT_EQ(profile.GetFromJsonFile().text(), "$HOME is not defined");
  EXPECT_FALSE(fs::exists(home.DataDirectory()));
}

}  // namespace
}  // namespace vy::store
