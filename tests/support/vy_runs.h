#ifndef VY_TESTS_SUPPORT_VY_RUNS_H_
#define VY_TESTS_SUPPORT_VY_RUNS_H_

// Runs the built vy as a user would. The same end-to-end cases run against
// three builds: the vy made for this machine, the one made for 64-bit ARM,
// and vy.exe under Wine. The build links one target file that says how to
// reach each (target_native.cc for both Linux builds, target_wine.cc); the
// cases only see the home, its environment and the paths as vy names them.

#include <string>
#include <vector>

#include "tests/support/child_process_posix.h"
#include "tests/support/temporary_home.h"

namespace vy::test_support {

// What one run of the built binary left behind.
struct RunResult {
  std::string standard_output;
  std::string standard_error;
  int exit_status = -1;  // -1 when the process was killed by a signal
  int signal = 0;        // the signal that ended it, or 0
  bool timed_out = false;
};

// How long one run may take before it is killed and the test fails, well
// inside CTest's time limit for the whole test.
constexpr int kRunTimeLimitSeconds = 60;

// Runs vy with `arguments` in an environment holding only what the target
// needs (PATH, TZ=UTC) and the given variables. Standard input is empty.
// When a test fails, the last run before the failure is shown with the
// failure: its command line, exit status and both outputs (see
// tests/e2e/main.cc).
RunResult RunVy(const std::vector<std::string>& arguments, const Environment& environment);

// Shorthand: the variables of `home`.
RunResult RunVy(const TemporaryHome& home, const std::vector<std::string>& arguments);

// Like RunVy in `home`, but no file that the run writes may grow past
// `bytes`: the one way to make a write fail even for root. The write then
// fails instead of killing the process.
RunResult RunVyWithFileSizeLimit(const TemporaryHome& home,
                                 const std::vector<std::string>& arguments, unsigned long bytes);

// Like RunVy in `home`, but with vy's standard output on `descriptor` (a
// full device, a pipe that no one reads) instead of a pipe that the test
// reads, so the result's standard output stays empty. The descriptor stays
// the caller's.
RunResult RunVyWithStandardOutput(const TemporaryHome& home,
                                  const std::vector<std::string>& arguments, int descriptor);

// Like RunVy in `home`, but as the unprivileged user
// (unprivileged_user_posix.h), to whom the home must be given first: for
// what permissions forbid, which root ignores. Linux builds only.
RunResult RunVyAsUnprivilegedUser(const TemporaryHome& home,
                                  const std::vector<std::string>& arguments);

// A run of vy in a table of cases: its arguments, and all that it should
// print and end with.
struct ExpectedRun {
  std::vector<std::string> arguments;
  std::string standard_output;
  std::string standard_error;
  int exit_status = 0;
};

// Runs each of `runs` in `home`, one after the other, and checks all three
// results of each; a failure names the run. Without a home, in a fresh one.
void ExpectRuns(const TemporaryHome& home, const std::vector<ExpectedRun>& runs);
void ExpectRuns(const std::vector<ExpectedRun>& runs);

// Checks that `run` printed `standard_output` alone and succeeded.
void ExpectSuccess(const RunResult& run, const std::string& standard_output);
// Checks that `run` printed nothing and ended in the failure form with
// `message`.
void ExpectFailure(const RunResult& run, const std::string& message);

// A command line as the tests name it in their traces: vy 'buy' '1' 'BTC'.
std::string CommandLineText(const std::vector<std::string>& arguments);

// Starts vy as RunVy would, its output dropped, and returns at once.
ChildProcess StartVy(const std::vector<std::string>& arguments, const Environment& environment);

// What to show of the last run when the test that made it fails; empty
// when the test has made no run since the last time it was shown.
std::string TakeLastRunForFailure();
// Forgets the last run, as a new test begins.
void ForgetLastRun();

// Whether `run` ended as vy never ends: it exited with a status other than
// 0, 2 and 3 and said nothing, where vy, whenever it fails, says why. A run
// killed by a signal, or one that printed anything, is vy's own.
bool EndedAsVyNeverEnds(const RunResult& run);

// The parts a target file supplies.
namespace target {
// The base variables of every run, before the caller's.
Environment BaseVariables();
// The command line that runs vy with `arguments` in `environment`.
std::vector<std::string> CommandLine(const std::vector<std::string>& arguments,
                                     const Environment& environment);
// Why `run` ended before any of vy's code ran, the fault being the
// system's that starts it; empty when vy ran. Such a run is made again,
// and only one that EndedAsVyNeverEnds may be such a run.
std::string StartFailure(const RunResult& run);
}  // namespace target

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_VY_RUNS_H_
