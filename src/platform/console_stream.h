#ifndef VY_PLATFORM_CONSOLE_STREAM_H_
#define VY_PLATFORM_CONSOLE_STREAM_H_

// What each system gives the console of console.h: one whole write to a
// standard stream, told back as it went, and the end of the process.
// console.cc decides what a failed write means; console_posix.cc and
// console_windows.cc only carry the bytes.

#include <string>
#include <string_view>

namespace vy::platform::console_stream {

enum class Stream { kOutput, kError };

struct WriteResult {
  enum class Outcome {
    kWritten,
    kReaderGone,  // the stream is a pipe whose reading end was closed
    kFailed,
  };
  Outcome outcome = Outcome::kWritten;
  // For kFailed, the system's reason in lower case at the start and without
  // a final stop ("no space left on device").
  std::string reason;
};

// Hands all of `text` to `stream`, retrying only what a short write left
// over, so that it never mixes with another task's text. A process that
// was started without the stream (on Windows, an empty standard handle)
// writes nothing, and that is no failure; a closed POSIX descriptor is.
// Thread-safe.
WriteResult Write(Stream stream, std::string_view text);

// Ends the process with `status` at once, from any thread: no exit
// handler, destructor or library detach runs, so none can race the tasks
// still running.
[[noreturn]] void EndProcess(int status);

}  // namespace vy::platform::console_stream

#endif  // VY_PLATFORM_CONSOLE_STREAM_H_
