// Arguments that are not UTF-8. Only POSIX systems pass arguments as
// bytes; Windows passes text, in which such a byte cannot arise.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vy::e2e
