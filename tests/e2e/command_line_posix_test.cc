// Arguments that are not UTF-8. Only POSIX systems pass arguments as
// bytes; Windows passes text, in which such a byte cannot arise.
#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/help_screens.h"
#include "tests/support/vy_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

TEST(CommandLineTest, BytesThatAreNotUtf8AreQuotedByteForByte) {
  TemporaryHome home;
  const RunResult run = RunVy(home, {"buy", "--set=\t\xff"});
  const std::string message = "invalid boolean value \"\\t\\xff\" for -set: parse error";
  EXPECT_EQ(run.standard_output,
            "Incorrect Usage: " + message + "\n\n" + AfterUsageError(HelpScreen("buy")));
  EXPECT_EQ(run.standard_error, "panic: " + message + "\n");
  EXPECT_EQ(run.exit_status, 2);
}

// Such a code would be stored as U+FFFD, which other such codes share.
TEST(CommandLineTest, CodesThatAreNotUtf8AreRefusedBeforeTheWalletIsTouched) {
  struct Row {
    const char* wallet;  // null: no wallet file
    std::vector<std::string> arguments;
    std::string standard_error;
  };
  const std::string refusal = "panic: currency must be valid UTF-8\n";
  const Row rows[] = {
      {nullptr, {"buy", "1", "\xFF\xFE"}, refusal},
      {"{\"BTC\":1}", {"buy", "1", "\xFF\xFE"}, refusal},
      {"{\"BTC\":1}", {"buy", "--set", "1", "\xFE\xFF"}, refusal},
      {"{\"BTC\":1}", {"b", "abc", "btc\xC3"}, refusal},
      // What vy.exe makes of a word with a lone surrogate.
      {"{\"BTC\":1}", {"buy", "1", "\xED\xA0\x80"}, refusal},
      {"{\"BTC\":1}", {"sell", "1", "\xFF"}, refusal},
      {nullptr, {"sell", "--all", "\xFF"}, refusal},
      {"{\"\\ufffd\":1}", {"s", "--all", "\xFF"}, refusal},
      {"{\"BTC\":1}", {"sell", "", "\xFF"}, "panic: please specify an amount\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(CommandLineText(row.arguments) + " with wallet " +
                 (row.wallet ? row.wallet : "(none)"));
    TemporaryHome home;
    home.MakeDataDirectory();
    if (row.wallet) WriteFile(home.WalletPath(), row.wallet);
    const RunResult run = RunVy(home, row.arguments);
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.standard_error, row.standard_error);
    EXPECT_EQ(run.exit_status, 2);
    if (row.wallet) {
      EXPECT_EQ(ReadFile(home.WalletPath()), row.wallet);
    } else {
      EXPECT_FALSE(Exists(home.WalletPath()));
    }
  }
}

}  // namespace
}  // namespace vy::e2e
