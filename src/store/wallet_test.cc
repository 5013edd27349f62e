#include "store/wallet.h"

#include <gtest/gtest.h>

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

TEST(WalletWriteTest, WritesKeysInByteOrderAndRefusesAmountsThatAreNotFinite) {
  platform::TestHome home;
  home.MakeDataDirectory();
  Wallet wallet;
  wallet.holdings = {{"btc", 1}, {"ETH", 2}, {"BTC", 0.5}, {"\xC3\x89TH", 1e21}};
  const platform::DirectoryLock lock(home.DataDirectory());
  ASSERT_TRUE(wallet.WriteTo(lock, home.WalletPath()).ok());
  EXPECT_EQ(platform::TestHome::Read(home.WalletPath()),
            "{\"BTC\":0.5,\"ETH\":2,\"btc\":1,\"\xC3\x89TH\":1e+21}");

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

}  // namespace
}  // namespace vy::store
