#ifndef VY_TESTS_SUPPORT_STANDARD_OUTPUT_POSIX_H_
#define VY_TESTS_SUPPORT_STANDARD_OUTPUT_POSIX_H_

// Through tests/support/standard_output.h: descriptor 1 is swapped for the
// pipe, and the C library's buffer flushed on either side so that nothing
// of the test program's own lands in it.

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace vy::test_support {

inline std::string StandardOutputOf(const std::function<void()>& action) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return "(no pipe for standard output)";
  std::fflush(stdout);
  const int standard_output = dup(STDOUT_FILENO);
  dup2(pipe_ends[1], STDOUT_FILENO);
  close(pipe_ends[1]);
  action();
  std::fflush(stdout);
  dup2(standard_output, STDOUT_FILENO);  // closes the pipe's last write end
  close(standard_output);
  std::string printed;
  char buffer[512];
  for (ssize_t size; (size = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    printed.append(buffer, size);
  }
  close(pipe_ends[0]);
  return printed;
}

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_STANDARD_OUTPUT_POSIX_H_
