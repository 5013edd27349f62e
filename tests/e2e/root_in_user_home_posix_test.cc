// vy run as root with another user's home, as `sudo -E vy buy 1 btc` runs
// it: the user must still be able to use what it made, and what the user
// planted there must not turn root's run on a file of root's.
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

// Both reason texts end the "open <path>: " line that the two refusal tests build as the expected
// failure.
constexpr char kOtherOwner[] =
    "a link owned by neither root nor its target's owner, which root does not follow";
constexpr char kToNothing[] = "a link whose target does not exist, which root does not follow";

// "uid:gid" of the link itself at `path`, or of the file.
std::string OwnerOf(const std::string& path) {
  // lstat rather than stat, so that a link reports its own owner and not its target's.
  struct stat status = {};
  // "nothing" can equal no "uid:gid" text, so a missing file shows up as a readable mismatch in
  // the comparison.
  if (lstat(path.c_str(), &status) != 0) return "nothing";
  return std::to_string(status.st_uid) + ":" + std::to_string(status.st_gid);
}

// Built in the form OwnerOf returns, so that the two compare as plain text.
const std::string kUser =
    std::to_string(kUnprivilegedUser) + ":" + std::to_string(kUnprivilegedGroup);

TEST(RootInAUserHomeTest, AFirstRunLeavesTheUserFilesTheyCanUse) {
  if (!IsRoot()) GTEST_SKIP() << "only root runs in another user's home";
  TemporaryHome home;
  GiveToUnprivilegedUser(home.path());
  {
    // The modes checked below depend on the umask: under 022 a folder requested as 0777 comes out
    // as 0755, and a file requested as 0666 as 0644.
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
  // The exact list also catches a temporary or lock file that root's run left behind.
  EXPECT_EQ(Entries(home.DataDirectory()),
            (std::vector<std::string>{"profile.json", "wallet.json"}));

  ExpectSuccess(RunVyAsUnprivilegedUser(home, {"get", "profile"}),
                "Name: Chief\nToken: \nBase Currency: GBP\n");
  // A previous holding of 1 shows that the user's run read the wallet root wrote, and the new 2
  // that it could save over it.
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

TEST(RootInAUserHomeTest, RefusesALinkTheUserPlantedAndChangesNothing) {
  if (!IsRoot()) GTEST_SKIP() << "only root runs in another user's home";
  const struct {
    const char* name;
    bool target_exists;
    const char* reason;
  } cases[] = {
      {"to a file of root's", true, kOtherOwner},
      {"to nothing", false, kToNothing},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TemporaryHome home;
    // This run leaves a data folder and a profile in place, so that the wallet link is the one
    // thing the later commands can stumble on.
    ExpectSuccess(RunVy(home, {"set", "name", "Ada"}), "");
    // fs::remove returns false for a missing file instead of throwing, so this works whether or
    // not the run above made a wallet.
    fs::remove(home.WalletPath());
    // Handed over before root-only is made: what the test creates after this line belongs to root,
    // as the case needs.
    GiveToUnprivilegedUser(home.path());
    const std::string roots = home.path() + "/root-only";
    fs::create_directory(roots);
    const std::string target = roots + "/wallet.json";
    if (row.target_exists) WriteFile(target, "{}");
    fs::create_symlink(target, home.WalletPath());
    // lchown changes the link itself. chown would follow it, giving root's file to the user in the
    // first row and failing on the missing target in the second.
    ASSERT_EQ(lchown(home.WalletPath().c_str(), kUnprivilegedUser, kUnprivilegedGroup), 0);
    const std::string profile = ReadFile(home.ProfilePath());

    const std::string failure = "open " + home.WalletPathAsVyNamesIt() + ": " + row.reason;
    // One command that adds to the wallet, one that shows it and one that resets it: all must stop
    // at the link with the same message.
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"buy", "1", "btc"}, {"get", "wallet"}, {"reset", "--wallet-only"}}) {
      SCOPED_TRACE(CommandLineText(command));
      ExpectFailure(RunVy(home, command), failure);
    }
    EXPECT_EQ(ReadFile(target), row.target_exists ? "{}" : "");
    // Tells a missing target from an empty one, which the contents alone may not, and shows that
    // nothing was created beside it.
    EXPECT_EQ(Entries(roots), row.target_exists ? std::vector<std::string>{"wallet.json"}
                                                : std::vector<std::string>{});
    EXPECT_EQ(fs::read_symlink(home.WalletPath()), target);
    EXPECT_EQ(ReadFile(home.ProfilePath()), profile);
  }
}

TEST(RootInAUserHomeTest, RefusesADataFolderTheUserLinkedElsewhere) {
  if (!IsRoot()) GTEST_SKIP() << "only root runs in another user's home";
  const struct {
    const char* name;
    bool target_exists;
    const char* reason;
  } cases[] = {
      {"to a folder of root's", true, kOtherOwner},
      {"to nothing", false, kToNothing},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TemporaryHome home;
    GiveToUnprivilegedUser(home.path());
    const std::string roots = home.path() + "/root-only";
    if (row.target_exists) fs::create_directory(roots);
    // No vy has run in this home yet, so the name is free; create_symlink throws if something
    // already stands there.
    fs::create_symlink(roots, home.DataDirectory());
    ASSERT_EQ(lchown(home.DataDirectory().c_str(), kUnprivilegedUser, kUnprivilegedGroup), 0);

    const std::string failure =
        "open " + home.AsVyNamesIt(home.DataDirectory()) + ": " + row.reason;
    ExpectFailure(RunVy(home, {"get", "profile"}), failure);
    ExpectFailure(RunVy(home, {"buy", "1", "btc"}), failure);
    // In the dangling row, following the link to make the data folder would bring root-only into
    // being.
    EXPECT_EQ(Exists(roots), row.target_exists);
    if (row.target_exists) {
      EXPECT_TRUE(Entries(roots).empty());
    }
    EXPECT_TRUE(fs::is_symlink(home.DataDirectory()));
  }
}

TEST(RootInAUserHomeTest, FollowsALinkOfRootsOrOfItsTargetsOwner) {
  if (!IsRoot()) GTEST_SKIP() << "only root runs in another user's home";
  // Three of the four pairings of owners; the fourth, the user's link to root's file, is refused
  // in RefusesALinkTheUserPlantedAndChangesNothing.
  const struct {
    const char* name;
    bool link_is_the_users;
    bool target_is_the_users;
  } cases[] = {
      {"root's link to a file of root's", false, false},
      {"root's link to the user's file", false, true},
      {"the user's link to the user's file", true, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TemporaryHome home;
    ExpectSuccess(RunVy(home, {"set", "name", "Ada"}), "");
    fs::remove(home.WalletPath());
    GiveToUnprivilegedUser(home.path());
    const std::string dotfiles = home.path() + "/dotfiles";
    // Made after the home was handed over, so this folder stays root's even in the rows where the
    // file in it becomes the user's.
    fs::create_directory(dotfiles);
    const std::string target = dotfiles + "/wallet.json";
    WriteFile(target, "{}");
    if (row.target_is_the_users) GiveToUnprivilegedUser(target);
    // A relative target is resolved from the folder that holds the link, so ".." climbs from the
    // data folder to the home.
    fs::create_symlink("../dotfiles/wallet.json", home.WalletPath());
    if (row.link_is_the_users) GiveToUnprivilegedUser(home.WalletPath());

    ExpectSuccess(RunVy(home, {"buy", "1", "btc"}),
                  "Previous holdings of BTC : 0\nNew holdings of BTC : 1\n");
    ExpectSuccess(RunVy(home, {"get", "wallet"}), "BTC: 1.00\n");
    EXPECT_EQ(ReadFile(target), "{\"BTC\":1}");
    // The save must keep the target's owner: root's run may not turn the user's file into root's.
    EXPECT_EQ(OwnerOf(target), row.target_is_the_users ? kUser : "0:0");
    // A save that renamed a new file over the wallet's path would leave a plain file here instead
    // of the link.
    EXPECT_EQ(fs::read_symlink(home.WalletPath()), "../dotfiles/wallet.json");
    EXPECT_EQ(Entries(dotfiles), std::vector<std::string>{"wallet.json"});
  }
}

}  // namespace
}  // namespace vy::e2e
