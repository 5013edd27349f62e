#ifndef VY_TESTS_SUPPORT_STANDARD_OUTPUT_WINDOWS_H_
#define VY_TESTS_SUPPORT_STANDARD_OUTPUT_WINDOWS_H_

// Through tests/support/standard_output.h: the standard output handle is
// swapped for the pipe, since vy looks the handle up on every write.

#include <functional>
#include <string>

#include "tests/support/system_api_windows.h"

namespace vy::test_support {

inline std::string StandardOutputOf(const std::function<void()>& action) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, nullptr, 1 << 16)) {
    return "(no pipe for standard output)";
  }
  const HANDLE standard_output = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, write_end);
  action();
  SetStdHandle(STD_OUTPUT_HANDLE, standard_output);
  CloseHandle(write_end);
  std::string printed;
  char buffer[512];
  for (DWORD size = 0; ::ReadFile(read_end, buffer, sizeof buffer, &size, nullptr) && size > 0;) {
    printed.append(buffer, size);
  }
  CloseHandle(read_end);
  return printed;
}

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_STANDARD_OUTPUT_WINDOWS_H_
