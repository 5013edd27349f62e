#ifndef VY_PLATFORM_CONSOLE_H_
#define VY_PLATFORM_CONSOLE_H_

#include <string_view>

namespace vy::platform {

// Hands `text` to standard output in one write (retrying only the part a
// short write left over), so lines from concurrent tasks never mix.
// Thread-safe. Output that cannot be written ends the whole process at
// once, from whichever task wrote: a reader that has gone away (the end
// of `vy | head -1`) ends it quietly, with nothing on standard error and
// exit status 2 where the system has not already ended it (on POSIX
// systems, SIGPIPE does unless it is ignored); any other failure ends it
// in the failure form, "panic: write standard output: " and the system's
// reason. What was written before stays.
void WriteStandardOutput(std::string_view text);

// The same for standard error, except that a failed write is dropped: the
// console has no one left to report it to.
void WriteStandardError(std::string_view text);

// Tells of something that went wrong but did not stop the run: "warning: "
// and `text` on standard error in one write, dropped as WriteStandardError
// drops it.
void WriteWarning(std::string_view text);

// Ends the whole process at once, from any thread: "panic: " and `text` on
// standard error in one write, then exit status 2. Lines already written to
// standard output stay; nothing else runs. When several tasks end the
// process at the same moment, only the first one's line is written.
[[noreturn]] void ExitInFailureForm(std::string_view text);

}  // namespace vy::platform

#endif  // VY_PLATFORM_CONSOLE_H_
