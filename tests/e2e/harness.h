#ifndef VY_TESTS_E2E_HARNESS_H_
#define VY_TESTS_E2E_HARNESS_H_

// Runs the built vy as a user would and shows what it left behind. The
// same cases run against two builds: the vy made for this machine, and
// vy.exe under Wine. The build links one target file that says how to
// reach each (target_native.cc, target_wine.cc); the cases only see the
// home, its environment and the paths as vy names them.

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/test_child_process.h"

namespace vy::e2e {

// Variables for a run; one mapped to nullopt is left out.
using Environment = std::map<std::string, std::optional<std::string>>;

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

// A fresh home directory of its own, removed with everything in it when
// the object goes away. Under Wine it lives in a Wine prefix of its own,
// whose Wine server ends with it.
class TemporaryHome {
 public:
  TemporaryHome();
  ~TemporaryHome();
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;

  // Where the test finds the home and the data files on this machine.
  const std::string& path() const { return path_; }
  std::string DataDirectory() const { return path_ + "/vy"; }
  std::string ProfilePath() const { return path_ + "/vy/profile.json"; }
  std::string WalletPath() const { return path_ + "/vy/wallet.json"; }

  // A path on this machine as vy names it in its messages and its files:
  // the same path here, "C:\users\ada\..." or "Z:\tmp\..." under Wine.
  // vy joins "/vy/profile.json" to its home as it stands, so the files
  // show as "C:\users\ada/vy/profile.json" there.
  std::string Shown(const std::string& path) const;
  std::string ShownProfilePath() const { return Shown(path_) + "/vy/profile.json"; }
  std::string ShownWalletPath() const { return Shown(path_) + "/vy/wallet.json"; }

  // The variables that point a run of vy at this home.
  Environment Variables() const;

 private:
  std::string root_;  // removed at the end; the home is inside it
  std::string path_;
};

// What the system of the build under test says where vy passes it on, and
// what it leaves.
struct TargetSystem {
  const char* home_variable;         // the variable that names the home
  const char* missing_home_message;  // vy's message when it is unset or empty
  // Reasons a file operation fails: a directory on the way is missing; a
  // plain file stands where a directory should; the file may not grow.
  const char* missing_directory;
  const char* file_in_the_way;
  const char* file_too_large;
  // The whole message when a data file is a directory.
  std::string (*unreadable_directory)(const std::string& shown_path);
  // The file whose lock lets runs take turns, in the data directory, or
  // null where the directory itself is locked.
  const char* lock_file;
};
extern const TargetSystem kSystem;

// Runs vy with `arguments` in an environment holding only what the target
// needs (PATH, TZ=UTC) and the given variables. Standard input is empty.
// When a test fails, the last run before the failure is shown with the
// failure: its command line, exit status and both outputs (see main.cc).
RunResult RunVy(const std::vector<std::string>& arguments, const Environment& environment);

// Shorthand: the variables of `home`.
RunResult RunVy(const TemporaryHome& home, const std::vector<std::string>& arguments);

// Like RunVy in `home`, but no file that the run writes may grow past
// `bytes`: the one way to make a write fail even for root. The write then
// fails instead of killing the process.
RunResult RunVyWithFileSizeLimit(const TemporaryHome& home, const std::vector<std::string>& arguments,
                                 unsigned long bytes);

// Starts vy as RunVy would, its output dropped, and returns at once.
ChildProcess StartVy(const std::vector<std::string>& arguments, const Environment& environment);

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
// `text` as it stands between the quotes of a JSON string.
std::string JsonEscaped(const std::string& text);

// The parts a target file supplies.
namespace target {
// The base variables of every run, before the caller's.
Environment BaseVariables();
// The command line that runs vy with `arguments` in `environment`.
std::vector<std::string> CommandLine(const std::vector<std::string>& arguments,
                                     const Environment& environment);
}  // namespace target

}  // namespace vy::e2e

#endif  // VY_TESTS_E2E_HARNESS_H_
