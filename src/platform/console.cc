#include "platform/console.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/console_stream.h"

namespace vy::platform {
namespace {

using console_stream::Stream;
using console_stream::WriteResult;

// Set by the first task that ends the process. A report's tasks all write
// at once, so on a full disk several fail together; the one line of the
// failure form must stay one.
std::atomic_flag ending = ATOMIC_FLAG_INIT;

[[noreturn]] void End(int status, std::string_view last_words) {
  if (ending.test_and_set()) {
    // Another task is ending the process, which ends this one with it.
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  // Standard error is the last place to report to: a failed write there
  // has nowhere else to go, and the status still tells.
  if (!last_words.empty()) (void)console_stream::Write(Stream::kError, last_words);
  console_stream::EndProcess(status);
}

}  // namespace

void WriteStandardOutput(std::string_view text) {
  const WriteResult result = console_stream::Write(Stream::kOutput, text);
  if (result.outcome == WriteResult::Outcome::kWritten) return;
  if (result.outcome == WriteResult::Outcome::kReaderGone) {
    // The reader stopped reading, as `head` does once it has its lines:
    // that is its choice, not a fault to report, and no one would read
    // the report. The status still says that not all was delivered, as
    // a shell's 141 for a death by SIGPIPE does.
    End(2, "");
  }
  ExitInFailureForm("write standard output: " + result.reason);
}

void WriteStandardError(std::string_view text) {
  // As above: nowhere is left to tell of a failed write to standard error.
  (void)console_stream::Write(Stream::kError, text);
}

void WriteWarning(std::string_view text) {
  WriteStandardError("warning: " + std::string(text) + "\n");
}

void ExitInFailureForm(std::string_view text) { End(2, "panic: " + std::string(text) + "\n"); }

}  // namespace vy::platform
