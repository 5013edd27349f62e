#include "platform/console.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace vy::platform {
namespace {

void WriteAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = write(descriptor, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace

void WriteStandardOutput(std::string_view text) { WriteAll(STDOUT_FILENO, text); }

void WriteStandardError(std::string_view text) { WriteAll(STDERR_FILENO, text); }

void ExitInFailureForm(std::string_view text) {
  WriteStandardError("panic: " + std::string(text) + "\n");
  // _exit, not exit: other tasks may still be running, and no destructor or
  // exit handler should race with them.
  _exit(2);
}

}  // namespace vy::platform
