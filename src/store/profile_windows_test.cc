/*
 * Checks the profile load errors whose wording is particular to Windows, and that a failed load
 * neither replaces what stands at the path nor creates the data directory.
 */
#include "store/profile.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "platform/test_home.h"
#include "platform/system_message_windows.h"

namespace vy::store {
namespace {

namespace fs = std::filesystem;
using platform::TestHome;

TEST(ProfileLoadTest, NeverOverwritesAFileThatExistsButCannotBeRead) {
  TestHome home;
  home.MakeDataDirectory();
  fs::create_directory(home.ProfilePath());
  Profile profile;
  profile.FileUrl = home.ProfilePath();
  // Windows answers an attempt to open a directory as a file with "access denied", not with a
  // message about directories.
  EXPECT_EQ(profile.GetFromJsonFile().text(),
            "open " + home.ProfilePath() + ": " + platform::SystemMessage(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(fs::is_directory(home.ProfilePath()));
}

TEST(ProfileLoadTest, NeedsAUserProfile) {
  TestHome home;
  platform::ScopedEnvironment no_profile("USERPROFILE", nullptr);
  Profile profile;
  profile.FileUrl = home.ProfilePath();
  EXPECT_EQ(profile.GetFromJsonFile().text(), "%userprofile% is not defined");
  EXPECT_FALSE(fs::exists(home.DataDirectory()));
}

}  // namespace
}  // namespace vy::store
