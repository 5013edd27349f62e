// The permissions of the data files: the profile holds the token, so only
// its owner may read it; the directory and the wallet follow the usual
// modes; and a mode the user chose survives every save.
#include "tests/support/file_modes_posix.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/files.h"
#include "tests/support/vy_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

namespace fs = std::filesystem;

TEST(FileModesTest, TheFirstFilesAreMadeWithTheirOwnModes) {
  TemporaryHome home;
  {
    const KnownUmask umask_022;
    EXPECT_EQ(RunVy(home, {"get", "wallet"}).exit_status, 0);
  }
  EXPECT_EQ(Permissions(home.DataDirectory()), 0755u);
  EXPECT_EQ(Permissions(home.ProfilePath()), 0600u);
  EXPECT_EQ(Permissions(home.WalletPath()), 0644u);

  // Saves keep them.
  EXPECT_EQ(RunVy(home, {"set", "name", "Ada"}).exit_status, 0);
  EXPECT_EQ(RunVy(home, {"buy", "1", "BTC"}).exit_status, 0);
  EXPECT_EQ(Permissions(home.ProfilePath()), 0600u);
  EXPECT_EQ(Permissions(home.WalletPath()), 0644u);
}

TEST(FileModesTest, ModesTheUserChoseSurviveEverySave) {
  TemporaryHome home;
  fs::create_directory(home.DataDirectory());
  fs::permissions(home.DataDirectory(), fs::perms(0700));
  // A stored path that differs makes the start-up repair save the profile.
  WriteFile(home.ProfilePath(), "{\"name\":\"Ada\",\"fileUrl\":\"/elsewhere\"}");
  fs::permissions(home.ProfilePath(), fs::perms(0640));
  WriteFile(home.WalletPath(), "{}");
  fs::permissions(home.WalletPath(), fs::perms(0600));

  EXPECT_EQ(RunVy(home, {"buy", "1", "BTC"}).exit_status, 0);
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":1}");
  EXPECT_NE(ReadFile(home.ProfilePath()).find("\"fileUrl\":\"" + home.ProfilePath() + "\""),
            std::string::npos);
  EXPECT_EQ(Permissions(home.DataDirectory()), 0700u);
  EXPECT_EQ(Permissions(home.ProfilePath()), 0640u);
  EXPECT_EQ(Permissions(home.WalletPath()), 0600u);
}

}  // namespace
}  // namespace vy::e2e
