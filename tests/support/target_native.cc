// A vy for Linux, run directly: the one built for this machine, or the one
// built for 64-bit ARM, which the kernel hands to qemu. Its home and its
// system's texts are this machine's (temporary_home.cc,
// target_system_posix.cc).
#include "tests/support/vy_runs.h"

namespace vy::test_support::target {

Environment BaseVariables() { return {{"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"TZ", "UTC"}}; }

std::vector<std::string> CommandLine(const std::vector<std::string>& arguments,
                                     const Environment& /*environment*/) {
  std::vector<std::string> command_line = {VY_BINARY};
  command_line.insert(command_line.end(), arguments.begin(), arguments.end());
  return command_line;
}

std::string StartFailure(const RunResult& /*run*/) { return {}; }

}  // namespace vy::test_support::target
