// Which ends of a run the harness may take for a start that never reached
// vy and make again: a wrong answer either hides a fault of vy's behind a
// second run or fails a test for the machine's fault.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <utility>

#include "tests/support/vy_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

RunResult Exited(int status, std::string standard_output = "", std::string standard_error = "") {
  RunResult run;
  run.exit_status = status;
  run.standard_output = std::move(standard_output);
  run.standard_error = std::move(standard_error);
  return run;
}

RunResult Killed() {
  RunResult run;
  run.signal = SIGKILL;
  return run;
}

struct EndCase {
  const char* what;
  RunResult run;
  bool never_vy;
};

TEST(StartFailuresTest, OnlyASilentExitWithAStatusVyNeverGivesIsNotVys) {
  const EndCase cases[] = {
      {"silent status 1", Exited(1), true},
      {"silent low byte of 0xC0000142", Exited(0x42), true},
      {"silent status 5", Exited(5), true},
      {"silent status 255", Exited(255), true},
      {"silent success, as of vy set name", Exited(0), false},
      {"silent status 2, which would be vy's fault", Exited(2), false},
      {"silent status 3, which would be vy's fault", Exited(3), false},
      {"status 1 after standard output", Exited(1, "Good morning"), false},
      {"status 1 after standard error", Exited(1, "", "err:"), false},
      {"killed by a signal", Killed(), false},
  };
  for (const EndCase& row : cases) {
    EXPECT_EQ(EndedAsVyNeverEnds(row.run), row.never_vy) << row.what;
    // The target may take fewer runs than that for a failed start, never more.
    if (!row.never_vy) {
      EXPECT_EQ(target::StartFailure(row.run), "") << row.what;
    }
  }
}

}  // namespace
}  // namespace vy::e2e
