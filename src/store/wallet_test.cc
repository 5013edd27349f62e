#include "store/wallet.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <limits>

#include "platform/test_home.h"

namespace vy::store {
namespace {

namespace fs = std::filesystem;

TEST(WalletLoadTest, CreatesAMissingFileAsAnEmptyWallet) {
  platform::TestHome home;
  home.MakeDataDirectory();
  Wallet wallet;
  ASSERT_TRUE(wallet.GetFromJsonFile().ok());
  EXPECT_TRUE(wallet.holdings.empty());
  EXPECT_EQ(platform::TestHome::Read(home.WalletPath()), "{}");
  EXPECT_EQ(platform::TestHome::Permissions(home.WalletPath()), 0644u);
}

TEST(WalletLoadTest, NeverWritesAnEmptyWalletOverAPurchaseMadeWhileItWaited) {
  platform::TestHome home;
  home.MakeDataDirectory();
  int locked[2];
  ASSERT_EQ(pipe(locked), 0);
  const pid_t buyer = fork();
  if (buyer == 0) {
    // A first purchase, under way while the wallet below finds no file.
    const platform::DirectoryLock lock(home.DataDirectory());
    (void)!write(locked[1], "x", 1);
    usleep(200 * 1000);
    Wallet bought;
    bought.holdings = {{"BTC", 1}};
    _exit(bought.WriteTo(lock, home.WalletPath()).ok() ? 0 : 1);
  }
  char byte;
  ASSERT_EQ(read(locked[0], &byte, 1), 1);
  close(locked[0]);
  close(locked[1]);
  Wallet wallet;
  EXPECT_TRUE(wallet.GetFromJsonFile().ok());
  int status = 0;
  waitpid(buyer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(wallet.holdings, (json::NumberMap{{"BTC", 1}}));
  EXPECT_EQ(platform::TestHome::Read(home.WalletPath()), "{\"BTC\":1}");
}

TEST(WalletLoadTest, NeverCreatesTheDataDirectory) {
  platform::TestHome home;
  Wallet wallet;
  EXPECT_EQ(wallet.GetFromJsonFile().text(),
            "open " + home.WalletPath() + ": no such file or directory");
  EXPECT_FALSE(fs::exists(home.DataDirectory()));
}

TEST(WalletLoadTest, ReadsEntriesUnderTheirKeysExactlyAsWritten) {
  platform::TestHome home;
  home.MakeDataDirectory();
  const struct {
    const char* text;
    json::NumberMap expected;
  } cases[] = {
      {"{\"BTC\":0.5,\"btc\":1}", {{"BTC", 0.5}, {"btc", 1}}},
      {"{\"BTC\":null}", {{"BTC", 0}}},
      {"{\"BTC\":1,\"BTC\":2}", {{"BTC", 2}}},
      {"null", {}},
      {" {} ", {}},
  };
  for (const auto& row : cases) {
    platform::TestHome::Write(home.WalletPath(), row.text);
    Wallet wallet;
    Error error = wallet.GetFromJsonFile();
    EXPECT_TRUE(error.ok()) << row.text << ": " << error.text();
    EXPECT_EQ(wallet.holdings, row.expected) << row.text;
  }
}

TEST(WalletLoadTest, RefusesTextsThatAreNotAWalletAndLeavesTheFile) {
  platform::TestHome home;
  home.MakeDataDirectory();
  for (const char* text : {"{\"BTC\":\"0.5\"}", "[]", "\"BTC\"", "1", "true", "{", ""}) {
    platform::TestHome::Write(home.WalletPath(), text);
    Wallet wallet;
    EXPECT_FALSE(wallet.GetFromJsonFile().ok()) << text;
    EXPECT_EQ(platform::TestHome::Read(home.WalletPath()), text);
  }
}

TEST(WalletLoadTest, NeverOverwritesAFileThatExistsButCannotBeRead) {
  platform::TestHome home;
  home.MakeDataDirectory();
  fs::create_symlink("wallet.json", home.WalletPath());  // a link to itself
  Wallet wallet;
  EXPECT_FALSE(wallet.GetFromJsonFile().ok());
  EXPECT_TRUE(fs::is_symlink(home.WalletPath()));
}

TEST(WalletWriteTest, WritesKeysInByteOrderAndRefusesAmountsThatAreNotFinite) {
  platform::TestHome home;
  home.MakeDataDirectory();
  Wallet wallet;
  wallet.holdings = {{"btc", 1}, {"ETH", 2}, {"BTC", 0.5}, {"\xC3\x89TH", 1e21}};
  const platform::DirectoryLock lock(home.DataDirectory());
  ASSERT_TRUE(wallet.WriteTo(lock, home.WalletPath()).ok());
  EXPECT_EQ(platform::TestHome::Read(home.WalletPath()),
            "{\"BTC\":0.5,\"ETH\":2,\"btc\":1,\"\xC3\x89TH\":1e+21}");
  EXPECT_EQ(platform::TestHome::Permissions(home.WalletPath()), 0644u);

  wallet.holdings["DOGE"] = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(wallet.WriteTo(lock, home.WalletPath()).text(), "json: unsupported value: -Inf");
  EXPECT_EQ(platform::TestHome::Read(home.WalletPath()),
            "{\"BTC\":0.5,\"ETH\":2,\"btc\":1,\"\xC3\x89TH\":1e+21}");
}

TEST(WalletResetTest, EmptiesTheFileAndLeavesTheWalletInMemory) {
  platform::TestHome home;
  home.MakeDataDirectory();
  platform::TestHome::Write(home.WalletPath(), "{\"BTC\":0.5}");
  Wallet wallet;
  ASSERT_TRUE(wallet.GetFromJsonFile().ok());
  ASSERT_TRUE(wallet.Reset().ok());
  EXPECT_EQ(platform::TestHome::Read(home.WalletPath()), "{}");
  EXPECT_EQ(wallet.holdings, (json::NumberMap{{"BTC", 0.5}}));
}

TEST(WalletResetTest, ReportsAFailedWriteOrAMissingHome) {
  platform::TestHome home;
  home.MakeDataDirectory();
  fs::create_directory(home.WalletPath());
  Wallet wallet;
  EXPECT_EQ(wallet.Reset().text(), "open " + home.WalletPath() + ": is a directory");
  unsetenv("HOME");
  EXPECT_EQ(wallet.Reset().text(), "$HOME is not defined");
}

}  // namespace
}  // namespace vy::store
