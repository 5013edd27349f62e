// The end-to-end tests' entry: GoogleTest's, plus a listener that shows,
// beside each failure, how the last run of vy before it ended. A failure
// on someone else's machine then explains itself.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/vy_runs.h"

namespace {

class LastRunPrinter : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { vy::test_support::ForgetLastRun(); }

  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (!result.failed()) return;
    const std::string last_run = vy::test_support::TakeLastRunForFailure();
    if (!last_run.empty()) std::printf("%s", last_run.c_str());
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new LastRunPrinter);
  return RUN_ALL_TESTS();
}
