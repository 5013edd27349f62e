// Arguments that are not UTF-8. Only POSIX systems pass arguments as
// bytes; Windows passes text, in which such a byte cannot arise.
#include <gtest/gtest.h>

#include "cli/test_screens.h"
#include "harness.h"

namespace vy::e2e {
namespace {

TEST(CommandLineTest, BytesThatAreNotUtf8AreQuotedByteForByte) {
  TemporaryHome home;
  const RunResult run = RunVy(home, {"buy", "--set=\t\xff"});
  const std::string message = "invalid boolean value \"\\t\\xff\" for -set: parse error";
  EXPECT_EQ(run.standard_output,
            "Incorrect Usage: " + message + "\n\n" + cli::testing::kBuyAfterUsageErrorScreen);
  EXPECT_EQ(run.standard_error, "panic: " + message + "\n");
  EXPECT_EQ(run.exit_status, 2);
}

}  // namespace
}  // namespace vy::e2e
