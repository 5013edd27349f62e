// Standard output that cannot take what vy prints: a full device, and a
// reader that has gone away before reading.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/files.h"
#include "tests/support/target_system.h"
#include "tests/support/vy_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

TEST(StandardOutputTest, AFullDeviceEndsTheRunInTheFailureForm) {
  TemporaryHome home;
  home.MakeDataDirectory();
  WriteFile(home.WalletPath(), "{\"BTC\":0.5}");
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"get", "wallet"},
        std::vector<std::string>{"buy", "1", "BTC"}}) {
    SCOPED_TRACE(CommandLineText(arguments));
    const RunResult run = RunVyWithStandardOutput(home, arguments, full);
    EXPECT_EQ(run.standard_error, "panic: write standard output: " + kSystem.device_full + "\n");
    EXPECT_EQ(run.exit_status, 2);
  }
  close(full);
  // The purchase was saved before its lines could not be printed.
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":1.5}");
}

TEST(StandardOutputTest, AReaderThatHasGoneEndsTheRunQuietly) {
  TemporaryHome home;
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  close(pipe_ends[0]);
  const RunResult run = RunVyWithStandardOutput(home, {"--help"}, pipe_ends[1]);
  close(pipe_ends[1]);
  EXPECT_EQ(run.standard_error, "");
  EXPECT_EQ(run.signal, kSystem.reader_gone_signal);
  EXPECT_EQ(run.exit_status, kSystem.reader_gone_exit_status);
}

}  // namespace
}  // namespace vy::e2e
