#include <unistd.h>

#include <cerrno>

#include "platform/console_stream.h"
#include "platform/system_message.h"

namespace vy::platform::console_stream {

WriteResult Write(Stream stream, std::string_view text) {
  const int descriptor = stream == Stream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
  while (!text.empty()) {
    const ssize_t written = write(descriptor, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing would be retried for ever.
    const int failure = written < 0 ? errno : written == 0 ? EIO : 0;
    // Only where SIGPIPE is ignored, by whoever started vy; otherwise it
    // has ended the process already, as it ends any tool in a pipeline.
    if (failure == EPIPE) return {WriteResult::Outcome::kReaderGone, ""};
    if (failure != 0) {
      return {WriteResult::Outcome::kFailed, SystemMessage(static_cast<unsigned long>(failure))};
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
  return {};
}

void EndProcess(int status) {
  // _exit, not exit: other tasks may still be running, and no destructor or
  // exit handler should race with them.
  _exit(status);
}

}  // namespace vy::platform::console_stream
