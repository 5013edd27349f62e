#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vy::platform {
namespace {

struct ChildRun {
  std::string standard_output;
  std::string standard_error;
  int exit_status = -1;  // -1 when a signal ended it
  int signal = 0;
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
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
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

// Every task of a report writes at once, so on a full disk they all fail
// together; the failure form still gets one line.
TEST(ConsoleTest, AFailedWriteEndsTheProcessInTheFailureFormOnce) {
  ChildRun run = RunInChild([] {
    const int full = open("/dev/full", O_WRONLY);
    if (full < 0 || dup2(full, STDOUT_FILENO) < 0) _exit(100);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 8; ++thread) {
      threads.emplace_back([] {
        for (int line = 0; line < 100; ++line) WriteStandardOutput("a holding\n");
      });
    }
    for (std::thread& thread : threads) thread.join();
  });
  EXPECT_EQ(run.standard_error, "panic: write standard output: no space left on device\n");
  EXPECT_EQ(run.exit_status, 2);
}

TEST(ConsoleTest, WhatWasWrittenBeforeAFailedWriteStays) {
  char path[] = "/tmp/vy-console-XXXXXX";
  const int file = mkstemp(path);
  ASSERT_GE(file, 0);
  ChildRun run = RunInChild([file] {
    // The one way to make a write fail for root: the file may not grow.
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {5, 5};
    if (dup2(file, STDOUT_FILENO) < 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(100);
    WriteStandardOutput("kept\n");
    WriteStandardOutput("lost\n");
  });
  close(file);
  std::ifstream written(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "kept\n");
  std::remove(path);
  EXPECT_EQ(run.standard_error, "panic: write standard output: file too large\n");
  EXPECT_EQ(run.exit_status, 2);
}

// Where SIGPIPE is ignored the write fails instead, and that too ends the
// run without a word: the reader chose to stop.
TEST(ConsoleTest, AReaderThatWentAwayEndsTheProcessQuietly) {
  for (const bool ignore_sigpipe : {false, true}) {
    SCOPED_TRACE(ignore_sigpipe ? "SIGPIPE ignored" : "SIGPIPE as the system has it");
    ChildRun run = RunInChild([ignore_sigpipe] {
      if (ignore_sigpipe) signal(SIGPIPE, SIG_IGN);
      int ends[2];
      if (pipe(ends) != 0 || dup2(ends[1], STDOUT_FILENO) < 0) _exit(100);
      close(ends[0]);
      WriteStandardOutput("nobody reads this\n");
    });
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(run.exit_status, ignore_sigpipe ? 2 : -1);
    EXPECT_EQ(run.signal, ignore_sigpipe ? 0 : SIGPIPE);
  }
}

}  // namespace
}  // namespace vy::platform
