#include "commands/report.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "commands/report_test_scenario.h"
#include "platform/test_home.h"

namespace vy::commands {
namespace {

// The standard output handle is swapped for a pipe for the length of the
// report: vy looks the handle up on every write.
TEST(ReportTest, WritesToStandardOutputUnlessToldOtherwise) {
  platform::TestHome home;
  store::Profile profile;
  FakePriceSource prices;
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 1 << 16));
  const HANDLE standard_output = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, write_end);
  const Error error = Report(profile, prices);
  SetStdHandle(STD_OUTPUT_HANDLE, standard_output);
  CloseHandle(write_end);
  std::string printed;
  char buffer[512];
  for (DWORD size = 0; ReadFile(read_end, buffer, sizeof buffer, &size, nullptr) && size > 0;) {
    printed.append(buffer, size);
  }
  CloseHandle(read_end);
  EXPECT_TRUE(error.ok()) << error.text();
  EXPECT_EQ(printed, kWelcome);
}

}  // namespace
}  // namespace vy::commands
