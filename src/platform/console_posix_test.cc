#include "platform/console.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vy::platform {
namespace {

struct ChildRun {
  std::string standard_output;
  std::string standard_error;
  int exit_status = -1;
};

// Runs `body` in a child process whose standard output and error are pipes,
// and collects both.
template <typename Body>
ChildRun RunInChild(Body body) {
  int output[2], error[2];
  EXPECT_EQ(pipe(output), 0);
  EXPECT_EQ(pipe(error), 0);
  pid_t child = fork();
  if (child == 0) {
    dup2(output[1], STDOUT_FILENO);
    dup2(error[1], STDERR_FILENO);
    close(output[0]);
    close(error[0]);
    body();
    _exit(0);
  }
  close(output[1]);
  close(error[1]);
  ChildRun run;
  // The child's output may exceed a pipe's buffer, so drain while it runs.
  std::thread drain_error([&] {
    char buffer[4096];
    for (ssize_t count; (count = read(error[0], buffer, sizeof buffer)) > 0;) {
      run.standard_error.append(buffer, count);
    }
  });
  char buffer[65536];
  for (ssize_t count; (count = read(output[0], buffer, sizeof buffer)) > 0;) {
    run.standard_output.append(buffer, count);
  }
  drain_error.join();
  close(output[0]);
  close(error[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(ConsoleTest, LinesFromConcurrentTasksNeverMix) {
  constexpr int kThreads = 8;
  constexpr int kLinesPerThread = 400;
  ChildRun run = RunInChild([] {
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
      threads.emplace_back([thread] {
        for (int line = 0; line < kLinesPerThread; ++line) {
          WriteStandardOutput("task " + std::to_string(thread) + " line " + std::to_string(line) +
                              " " + std::string(200, static_cast<char>('a' + thread)) + "\n");
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  });
  std::istringstream lines(run.standard_output);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    int thread = -1, number = -1;
    char filler[256] = {};
    ASSERT_EQ(std::sscanf(line.c_str(), "task %d line %d %255s", &thread, &number, filler), 3)
        << line;
    ASSERT_EQ(std::string(filler), std::string(200, static_cast<char>('a' + thread))) << line;
    ++count;
  }
  EXPECT_EQ(count, kThreads * kLinesPerThread);
}

TEST(ConsoleTest, FailureFormEndsTheProcessAtOnceFromAnyTask) {
  ChildRun run = RunInChild([] {
    WriteStandardOutput("kept\n");
    std::thread waiting([] { pause(); });  // a task that would never finish
    std::thread failing([] { ExitInFailureForm("API returned status code 500"); });
    failing.join();
    waiting.join();
  });
  EXPECT_EQ(run.standard_output, "kept\n");
  EXPECT_EQ(run.standard_error, "panic: API returned status code 500\n");
  EXPECT_EQ(run.exit_status, 2);
}

}  // namespace
}  // namespace vy::platform
