// Data files that are not what vy writes: FIFOs and devices in their place
// or at the end of their links, links to files elsewhere, a data folder
// whose lock cannot be taken and read-only files, as a user meets them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/target_system.h"
#include "tests/support/vy_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

namespace fs = std::filesystem;

// What a finished run leaves in the data folder besides the data files.
std::vector<std::string> DataFolderWith(std::vector<std::string> names) {
  if (kSystem.lock_file != nullptr) names.insert(names.begin(), kSystem.lock_file);
  return names;
}

// The data folder as vy names it in a lock's failure.
std::string DataDirectoryAsVyNamesIt(const TemporaryHome& home) {
  return home.AsVyNamesIt(home.path()) + "/vy";
}

TEST(OddDataFilesTest, AProfileThatIsNotARegularFileEndsEvenAHelpRequestAtOnce) {
  TemporaryHome home;
  fs::create_directory(home.DataDirectory());
  ASSERT_EQ(mkfifo(home.ProfilePath().c_str(), 0644), 0);
  ExpectFailure(RunVy(home, {"--help"}),
                "open " + home.ProfilePathAsVyNamesIt() + ": not a regular file");
  EXPECT_TRUE(fs::is_fifo(home.ProfilePath()));
  EXPECT_EQ(Entries(home.DataDirectory()), std::vector<std::string>{"profile.json"});
}

TEST(OddDataFilesTest, AWalletThatIsNotARegularFileEndsEveryCommandThatNeedsIt) {
  const struct {
    const char* name;
    const char* link;  // where the wallet file leads; nullptr: it is a FIFO itself
    bool saves;        // whether a save is tried on it too
  } cases[] = {
      {"FIFO", nullptr, true},
      {"link to a FIFO", "../fifo", true},
      // Only read: a save through a link to a device must never be tried
      // on this machine's own devices.
      {"link to /dev/zero", "/dev/zero", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TemporaryHome home;
    ExpectSuccess(RunVy(home, {"set", "name", "Ada"}), "");
    const std::string profile = ReadFile(home.ProfilePath());
    if (row.link == nullptr) {
      ASSERT_EQ(mkfifo(home.WalletPath().c_str(), 0644), 0);
    } else {
      ASSERT_EQ(mkfifo((home.path() + "/fifo").c_str(), 0644), 0);
      fs::create_symlink(row.link, home.WalletPath());
    }
    std::vector<std::vector<std::string>> commands = {
        {"get", "wallet"}, {"buy", "1", "BTC"}, {"sell", "--all", "BTC"}};
    if (row.saves) commands.push_back({"reset", "--wallet-only"});
    for (const std::vector<std::string>& command : commands) {
      SCOPED_TRACE(CommandLineText(command));
      ExpectFailure(RunVy(home, command),
                    "open " + home.WalletPathAsVyNamesIt() + ": not a regular file");
    }
    // No run that met it holds the lock any more, and the profile is fine.
    ExpectSuccess(RunVy(home, {"set", "name", "Grace"}), "");
    EXPECT_NE(ReadFile(home.ProfilePath()), profile);
    if (row.link == nullptr) {
      EXPECT_TRUE(fs::is_fifo(fs::symlink_status(home.WalletPath())));
    } else {
      EXPECT_EQ(fs::read_symlink(home.WalletPath()), row.link);
    }
    EXPECT_EQ(Entries(home.DataDirectory()), DataFolderWith({"profile.json", "wallet.json"}));
  }
}

TEST(OddDataFilesTest, ALinkedDataFileIsSavedThroughItsLink) {
  TemporaryHome home;
  ExpectSuccess(RunVy(home, {"buy", "1", "BTC"}),
                "Previous holdings of BTC : 0\nNew holdings of BTC : 1\n");
  const std::string dotfiles = home.path() + "/dotfiles";
  fs::create_directory(dotfiles);
  fs::rename(home.WalletPath(), dotfiles + "/wallet.json");
  fs::rename(home.ProfilePath(), dotfiles + "/profile.json");
  fs::create_symlink("../dotfiles/wallet.json", home.WalletPath());
  fs::create_symlink(dotfiles + "/profile.json", home.ProfilePath());

  ExpectSuccess(RunVy(home, {"buy", "1", "BTC"}),
                "Previous holdings of BTC : 1\nNew holdings of BTC : 2\n");
  ExpectSuccess(RunVy(home, {"set", "name", "Ada"}), "");
  EXPECT_EQ(ReadFile(dotfiles + "/wallet.json"), "{\"BTC\":2}");
  EXPECT_NE(ReadFile(dotfiles + "/profile.json").find("{\"name\":\"Ada\","), std::string::npos);
  ExpectSuccess(RunVy(home, {"reset", "--wallet-only"}), "");
  EXPECT_EQ(ReadFile(dotfiles + "/wallet.json"), "{}");

  EXPECT_EQ(fs::read_symlink(home.WalletPath()), "../dotfiles/wallet.json");
  EXPECT_EQ(fs::read_symlink(home.ProfilePath()), dotfiles + "/profile.json");
  EXPECT_EQ(Entries(dotfiles), (std::vector<std::string>{"profile.json", "wallet.json"}));
  EXPECT_EQ(Entries(home.DataDirectory()), DataFolderWith({"profile.json", "wallet.json"}));
}

TEST(OddDataFilesTest, ASaveThatCannotTakeTheLockFailsAndChangesNothing) {
  if (kSystem.lock_file == nullptr) {
    GTEST_SKIP() << "the data folder itself is locked here, which only a user who may not read "
                    "it fails to do: see unwritable_data_files_posix_test.cc";
  }
  TemporaryHome home;
  ExpectSuccess(RunVy(home, {"buy", "1", "BTC"}),
                "Previous holdings of BTC : 0\nNew holdings of BTC : 1\n");
  const std::string profile = ReadFile(home.ProfilePath());
  const std::string lock = home.DataDirectory() + "/" + kSystem.lock_file;
  fs::remove(lock);
  fs::create_directory(lock);  // a folder where the lock's file should be

  const std::string failure =
      "lock " + DataDirectoryAsVyNamesIt(home) + ": " + kSystem.directory_in_the_way;
  for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
           {"buy", "1", "BTC"}, {"set", "name", "Ada"}, {"reset"}}) {
    SCOPED_TRACE(CommandLineText(command));
    ExpectFailure(RunVy(home, command), failure);
  }
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":1}");
  EXPECT_EQ(ReadFile(home.ProfilePath()), profile);
  // Reading takes no lock.
  ExpectSuccess(RunVy(home, {"get", "wallet"}), "BTC: 1.00\n");
}

TEST(OddDataFilesTest, AReadOnlyDataFileIsNeverReplaced) {
  if (kSystem.read_only_file.empty()) {
    GTEST_SKIP() << "root writes a read-only file here: see unwritable_data_files_posix_test.cc "
                    "for a user who may not";
  }
  TemporaryHome home;
  ExpectSuccess(RunVy(home, {"buy", "1", "BTC"}),
                "Previous holdings of BTC : 0\nNew holdings of BTC : 1\n");
  ExpectSuccess(RunVy(home, {"set", "name", "Ada"}), "");
  const std::string profile = ReadFile(home.ProfilePath());
  for (const std::string& path : {home.ProfilePath(), home.WalletPath()}) {
    fs::permissions(path, fs::perms(0444));
  }

  const std::string wallet_failure =
      "open " + home.WalletPathAsVyNamesIt() + ": " + kSystem.read_only_file;
  const std::string profile_failure =
      "open " + home.ProfilePathAsVyNamesIt() + ": " + kSystem.read_only_file;
  ExpectFailure(RunVy(home, {"buy", "1", "BTC"}), wallet_failure);
  ExpectFailure(RunVy(home, {"reset", "--wallet-only"}), wallet_failure);
  ExpectFailure(RunVy(home, {"set", "name", "Grace"}), profile_failure);
  ExpectFailure(RunVy(home, {"reset"}), profile_failure);
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":1}");
  EXPECT_EQ(ReadFile(home.ProfilePath()), profile);
  EXPECT_EQ(Entries(home.DataDirectory()), DataFolderWith({"profile.json", "wallet.json"}));
}

}  // namespace
}  // namespace vy::e2e
