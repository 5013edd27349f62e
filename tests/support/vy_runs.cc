/*
 * Starts the built vy as a child process, gathers what it prints and how it ends, and checks that
 * against what a test expects. The RunVy functions fill a RunSettings and go through Run, which
 * calls RunOnce, repeats it when the target reports a failed start, and keeps a description of the
 * final attempt in last_run. That text is shared state behind a mutex, handed out or cleared by
 * the two functions at the end. StartVy takes a shorter way: it leaves the child to the caller,
 * with no time limit, no second attempt and no record.
 */
#include "tests/support/vy_runs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "base/quote.h"
#include "tests/support/unprivileged_user_posix.h"

namespace vy::test_support {

namespace {

std::mutex last_run_mutex;
std::string last_run;  // GUARDED_BY(last_run_mutex)

// The caller's entries replace the base ones by name before the empty ones are dropped, so {"TZ",
// nullopt} removes a base TZ instead of leaving its value in place.
std::vector<std::string> EnvironmentTexts(const Environment& environment) {
  Environment variables = target::BaseVariables();
  for (const auto& [name, value] : environment) variables[name] = value;
  std::vector<std::string> texts;
  for (const auto& [name, value] : variables) {
    if (value) texts.push_back(name + "=" + *value);
  }
  return texts;
}

void RememberRun(const std::vector<std::string>& arguments, const RunResult& run) {
  std::ostringstream text;
  text << "the last run of vy before this failure:\n  vy";
  for (const std::string& argument : arguments) text << " " << Quote(argument);
  text << "\n  ";
  // Tested before the signal, because a run killed at its limit normally carries SIGKILL as well
  // and would otherwise read as a plain "killed by signal 9".
  if (run.timed_out) {
    text << "killed after running for " << kRunTimeLimitSeconds << " s";
  } else if (run.signal != 0) {
    text << "killed by signal " << run.signal;
  } else {
    text << "exit status " << run.exit_status;
  }
  text << "\n  standard output: " << Quote(run.standard_output.substr(0, 4000))
       << "\n  standard error: " << Quote(run.standard_error.substr(0, 4000)) << "\n";
  // The text is complete by now, so the lock covers only the assignment.
  std::lock_guard<std::mutex> lock(last_run_mutex);
  last_run = text.str();
}

// What a run does differently from a plain RunVy.
struct RunSettings {
  std::optional<unsigned long> file_size_limit;
  int standard_output = -1;   // -1: a pipe that the test reads
  bool unprivileged = false;  // run as the unprivileged user
};

RunResult RunOnce(const std::vector<std::string>& arguments, const Environment& environment,
                  const RunSettings& settings) {
  int output_pipe[2] = {-1, -1}, error_pipe[2];
  // O_CLOEXEC keeps these descriptors out of other children: a stray copy of a write end would
  // hold back the end of file that the loop below waits for.
  if ((settings.standard_output < 0 && pipe2(output_pipe, O_CLOEXEC) != 0) ||
      pipe2(error_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const std::vector<std::string> environment_texts = EnvironmentTexts(environment);
  std::vector<std::string> command_line = target::CommandLine(arguments, environment);
  // setpriv and its options go first and take the target's whole command line as the program to
  // run.
  if (settings.unprivileged) {
    std::vector<std::string> as_user = UnprivilegedUserCommand();
    command_line.insert(command_line.begin(), as_user.begin(), as_user.end());
  }
  const int output = settings.standard_output < 0 ? output_pipe[1] : settings.standard_output;
  ChildProcess child = ChildProcess::Start(command_line, &environment_texts,
                                           {-1, output, error_pipe[1]}, settings.file_size_limit);
  // While this process held a write end, read would never report the end of the stream. A
  // descriptor supplied by the caller is not closed here, since output_pipe[1] is then still -1.
  if (output_pipe[1] >= 0) close(output_pipe[1]);
  close(error_pipe[1]);
  if (!child.running()) throw std::runtime_error("could not start " + command_line[0]);

  RunResult run;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(kRunTimeLimitSeconds);
  // poll passes over a stream whose descriptor is negative.
  struct pollfd streams[2] = {{output_pipe[0], POLLIN, 0}, {error_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.standard_output, &run.standard_error};
  int open_streams = output_pipe[0] >= 0 ? 2 : 1;
  while (open_streams > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 && !run.timed_out) {
      // Killed at the run's own limit, so that a hang fails this test by
      // name instead of the whole suite waiting for CTest's limit. The
      // pipes then close as the child dies.
      kill(child.pid(), SIGKILL);
      run.timed_out = true;
    }
    // A timeout or an interrupted poll just starts the next pass, which works out the time left
    // afresh and kills the child once none remains. After the kill, -1 waits for the pipes to
    // close; a timeout of 0 would spin.
    if (poll(streams, 2, run.timed_out ? -1 : static_cast<int>(left.count())) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // Any event counts, not only POLLIN: a closed pipe may report POLLHUP alone, and the read
      // must still happen to see its end.
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      char buffer[65536];
      // One read per ready stream and pass, so a child filling one pipe is not stalled while the
      // other is drained.
      ssize_t count = read(streams[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        sinks[i]->append(buffer, count);
      } else if (count == 0 || errno != EINTR) {
        // End of file and real errors both retire the stream; EINTR leaves it for the next poll.
        close(streams[i].fd);
        streams[i].fd = -1;
        --open_streams;
      }
    }
  }
  // Waiting comes after the draining, since a child blocked on a full pipe would never exit.
  const int status = child.Wait();
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

// How often a run that never reached vy is made before the test sees it.
constexpr int kStartAttempts = 3;

// With kStartAttempts at 3 the loop repeats at most twice, and the third result is returned
// whatever it is. Each attempt has its own time limit, and only the last is remembered.
RunResult Run(const std::vector<std::string>& arguments, const Environment& environment,
              const RunSettings& settings) {
  RunResult run = RunOnce(arguments, environment, settings);
  for (int attempt = 1; attempt < kStartAttempts; ++attempt) {
    const std::string failure = target::StartFailure(run);
    if (failure.empty()) break;
    // Said on the test's standard error, so that CTest's log keeps it
    // even when the test passes.
    std::cerr << CommandLineText(arguments) << ": " << failure
              << ", so vy never started; running it again\n";
    run = RunOnce(arguments, environment, settings);
  }
  RememberRun(arguments, run);
  if (run.timed_out) {
    // This does not throw or return, so the caller still receives the output gathered before the
    // kill.
    ADD_FAILURE() << "vy ran for more than " << kRunTimeLimitSeconds << " s and was killed";
  }
  return run;
}

}  // namespace

RunResult RunVy(const std::vector<std::string>& arguments, const Environment& environment) {
  return Run(arguments, environment, RunSettings());
}

RunResult RunVy(const TemporaryHome& home, const std::vector<std::string>& arguments) {
  return RunVy(arguments, home.Variables());
}

RunResult RunVyWithFileSizeLimit(const TemporaryHome& home,
                                 const std::vector<std::string>& arguments, unsigned long bytes) {
  RunSettings settings;
  settings.file_size_limit = bytes;
  return Run(arguments, home.Variables(), settings);
}

// `descriptor` must not be negative: RunOnce would take that as the default and make a pipe.
RunResult RunVyWithStandardOutput(const TemporaryHome& home,
                                  const std::vector<std::string>& arguments, int descriptor) {
  RunSettings settings;
  settings.standard_output = descriptor;
  return Run(arguments, home.Variables(), settings);
}

RunResult RunVyAsUnprivilegedUser(const TemporaryHome& home,
                                  const std::vector<std::string>& arguments) {
  RunSettings settings;
  settings.unprivileged = true;
  return Run(arguments, home.Variables(), settings);
}

void ExpectSuccess(const RunResult& run, const std::string& standard_output) {
  EXPECT_EQ(run.standard_output, standard_output);
  EXPECT_EQ(run.standard_error, "");
  EXPECT_EQ(run.exit_status, 0);
}

// The message is given without its frame: "not a directory" expects "panic: not a directory" and a
// newline on standard error.
void ExpectFailure(const RunResult& run, const std::string& message) {
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "panic: " + message + "\n");
  EXPECT_EQ(run.exit_status, 2);
}

// The runs share one home, so a later one sees the files that earlier ones left, and their order
// matters. A mismatch does not stop the rest.
void ExpectRuns(const TemporaryHome& home, const std::vector<ExpectedRun>& runs) {
  for (const ExpectedRun& expected : runs) {
    SCOPED_TRACE(CommandLineText(expected.arguments));
    const RunResult run = RunVy(home, expected.arguments);
    EXPECT_EQ(run.standard_output, expected.standard_output);
    EXPECT_EQ(run.standard_error, expected.standard_error);
    EXPECT_EQ(run.exit_status, expected.exit_status);
  }
}

void ExpectRuns(const std::vector<ExpectedRun>& runs) {
  TemporaryHome home;
  ExpectRuns(home, runs);
}

// Quotes inside an argument are not escaped: the text is for reading, not for a shell.
std::string CommandLineText(const std::vector<std::string>& arguments) {
  std::string text = "vy";
  for (const std::string& argument : arguments) text += " '" + argument + "'";
  return text;
}

// A silent exit with status 66 (the low byte of 0xC0000142) gives true; a silent status 2, or
// status 66 with any output, gives false.
bool EndedAsVyNeverEnds(const RunResult& run) {
  if (run.signal != 0) return false;  // killed, at its time limit too
  if (!run.standard_output.empty() || !run.standard_error.empty()) return false;
  return run.exit_status != 0 && run.exit_status != 2 && run.exit_status != 3;
}

ChildProcess StartVy(const std::vector<std::string>& arguments, const Environment& environment) {
  const std::vector<std::string> environment_texts = EnvironmentTexts(environment);
  return ChildProcess::Start(target::CommandLine(arguments, environment), &environment_texts);
}

// Reading and emptying happen under one lock, so a run is handed out once and a second call gets
// an empty string.
std::string TakeLastRunForFailure() {
  std::lock_guard<std::mutex> lock(last_run_mutex);
  return std::exchange(last_run, std::string());
}

// Without this, a test that fails before making any run could be shown the previous test's.
void ForgetLastRun() {
  std::lock_guard<std::mutex> lock(last_run_mutex);
  last_run.clear();
}

}  // namespace vy::test_support
