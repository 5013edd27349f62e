// What start-up loads: commands that look up no price must never pay for
// the HTTPS stack, which the dynamic loader's trace shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/vy_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

TEST(StartupTest, CommandsThatLookUpNoPriceNeverLoadTheHttpsStack) {
  TemporaryHome home;
  Environment environment = home.Variables();
  environment["LD_DEBUG"] = "libs";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"get", "wallet"},
        std::vector<std::string>{"buy", "1", "BTC"}}) {
    const RunResult run = RunVy(arguments, environment);
    EXPECT_EQ(run.exit_status, 0) << arguments[0];
    EXPECT_NE(run.standard_error.find("libc.so"), std::string::npos) << "the trace works";
    EXPECT_EQ(run.standard_error.find("libcurl"), std::string::npos) << arguments[0];
  }
}

}  // namespace
}  // namespace vy::e2e
