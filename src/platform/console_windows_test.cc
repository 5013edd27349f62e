#include "platform/console.h"

#include <gtest/gtest.h>

#include "platform/system_message.h"
#include "tests/support/system_api_windows.h"

namespace vy::platform {
namespace {

// Writes a line to `output` as standard output, and ends with status 0
// if that did not end the process first.
void WriteLineTo(HANDLE output) {
  if (output == INVALID_HANDLE_VALUE || !SetStdHandle(STD_OUTPUT_HANDLE, output)) ExitProcess(100);
  WriteStandardOutput("a line\n");
  ExitProcess(0);
}

// A handle that may only read: every write to it fails.
HANDLE ReadOnlyHandle() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     0, nullptr);
}

// The writing end of a pipe whose reading end is closed.
HANDLE PipeWithoutReader() {
  HANDLE read_end;
  HANDLE write_end;
  if (!CreatePipe(&read_end, &write_end, nullptr, 0)) return INVALID_HANDLE_VALUE;
  CloseHandle(read_end);
  return write_end;
}

TEST(ConsoleDeathTest, AFailedWriteEndsTheProcessInTheFailureForm) {
  EXPECT_EXIT(WriteLineTo(ReadOnlyHandle()), testing::ExitedWithCode(2),
              "^panic: write standard output: " + SystemMessage(ERROR_ACCESS_DENIED) + "\n$");
}

TEST(ConsoleDeathTest, AReaderThatWentAwayEndsTheProcessQuietly) {
  EXPECT_EXIT(WriteLineTo(PipeWithoutReader()), testing::ExitedWithCode(2), "^$");
}

}  // namespace
}  // namespace vy::platform
