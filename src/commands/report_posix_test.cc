/*
 * Checks the default output path by running the report in a forked child whose standard output is
 * a pipe, then comparing what arrived.
 */
#include "commands/report.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "commands/report_test_scenario.h"
#include "platform/test_home.h"

namespace vy::commands {
namespace {

TEST(ReportTest, WritesToStandardOutputUnlessToldOtherwise) {
  platform::TestHome home;
  store::Profile profile;
  FakePriceSource prices;
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(output[1], STDOUT_FILENO);
    _exit(Report(profile, prices).ok() ? 0 : 1);
  }
  // The parent must give up its own write end, or the read loop below would never see the end of
  // the data.
  close(output[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  std::string printed;
  char buffer[512];
  for (ssize_t size; (size = read(output[0], buffer, sizeof buffer)) > 0;)
    printed.append(buffer, size);
  close(output[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(printed, kWelcome);
}

}  // namespace
}  // namespace vy::commands
