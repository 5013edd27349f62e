#ifndef VY_TESTS_E2E_HARNESS_H_
#define VY_TESTS_E2E_HARNESS_H_

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/test_child_process.h"

namespace vy::e2e {

// What one run of the built binary left behind.
struct RunResult {
  std::string standard_output;
  std::string standard_error;
  int exit_status = -1;  // -1 when the process was killed by a signal
  int signal = 0;        // the signal that ended it, or 0
  bool timed_out = false;
};

// How long one run may take before the harness kills it and the test
// fails, well inside CTest's time limit for the whole test.
constexpr int kRunTimeLimitSeconds = 60;

// A fresh home directory under the system's temporary directory, removed
// with everything in it when the object goes away.
class TemporaryHome {
 public:
  TemporaryHome();
  ~TemporaryHome();
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;

  const std::string& path() const { return path_; }
  std::string DataDirectory() const { return path_ + "/vy"; }
  std::string ProfilePath() const { return path_ + "/vy/profile.json"; }
  std::string WalletPath() const { return path_ + "/vy/wallet.json"; }

 private:
  std::string path_;
};

// Runs the vy binary with `arguments` (the program's path is added) in an
// environment holding only PATH, TZ=UTC and the given variables; a variable
// mapped to nullopt is left out. Standard input is empty. When a test
// fails, the last run before the failure is shown with the failure: its
// command line, exit status and both outputs (see main.cc).
RunResult RunVy(const std::vector<std::string>& arguments,
                const std::map<std::string, std::optional<std::string>>& environment);

// Shorthand: HOME set to `home`.
RunResult RunVy(const TemporaryHome& home, const std::vector<std::string>& arguments);

// Like RunVy with HOME set to `home`, but no file that the run writes may
// grow past `bytes`: the one way to make a write fail even for root. The
// write then fails with "file too large" instead of killing the process.
RunResult RunVyWithFileSizeLimit(const TemporaryHome& home, const std::vector<std::string>& arguments,
                                 unsigned long bytes);

// Starts vy as RunVy would, its output dropped, and returns at once.
ChildProcess StartVy(const std::vector<std::string>& arguments,
                     const std::map<std::string, std::optional<std::string>>& environment);

// What to show of the last run when the test that made it fails; empty
// when the test has made no run since the last time it was shown.
std::string TakeLastRunForFailure();
// Forgets the last run, as a new test begins.
void ForgetLastRun();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);
bool Exists(const std::string& path);
// The permission bits of a path (mode & 07777).
mode_t Permissions(const std::string& path);

}  // namespace vy::e2e

#endif  // VY_TESTS_E2E_HARNESS_H_
