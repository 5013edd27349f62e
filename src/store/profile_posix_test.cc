/*
 * Checks the permission bits that a load gives the data directory and profile file it creates, and
 * that an existing directory keeps its own.
 */
#include "store/profile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/file_modes_posix.h"
#include "tests/support/files.h"
#include "tests/support/home_data_files.h"
#include "tests/support/temporary_home.h"

namespace vy::store {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

TEST(ProfileLoadTest, GivesTheDataDirectoryAndTheProfileTheirModes) {
  TemporaryHome home;
  // The umask clears bits from a requested mode; 022 takes none from 0755 or 0600.
  const KnownUmask umask_022;
  Profile profile;
  profile.FileUrl = home.ProfilePath();
  ASSERT_TRUE(profile.GetFromJsonFile(DataFilesIn(home)).ok());
  EXPECT_EQ(Permissions(home.DataDirectory()), 0755u);
  EXPECT_EQ(Permissions(home.ProfilePath()), 0600u);
  ASSERT_TRUE(profile.SetNameAndSave(DataFilesIn(home), "Ada").ok());
  EXPECT_EQ(Permissions(home.ProfilePath()), 0600u);
}

TEST(ProfileLoadTest, LeavesAnExistingDataDirectoryAsItIs) {
  TemporaryHome home;
  home.MakeDataDirectory();
  // 0700 differs from the 0755 of a new directory, so a load that reset the mode would show here.
  fs::permissions(home.DataDirectory(), fs::perms(0700));
  Profile profile;
  profile.FileUrl = home.ProfilePath();
  ASSERT_TRUE(profile.GetFromJsonFile(DataFilesIn(home)).ok());
  EXPECT_EQ(Permissions(home.DataDirectory()), 0700u);
  EXPECT_EQ(ReadFile(home.ProfilePath()).size(), 66u);
}

}  // namespace
}  // namespace vy::store
