#ifndef VY_PLATFORM_CONSOLE_H_
#define VY_PLATFORM_CONSOLE_H_

#include <string_view>

namespace vy::platform {

// Hands `text` to standard output in one write (retrying only the part a
// short write left over), so lines from concurrent tasks never mix.
// Thread-safe. A failed write is dropped: the console has no one to report
// to.
void WriteStandardOutput(std::string_view text);

// The same for standard error.
void WriteStandardError(std::string_view text);

// Ends the whole process at once, from any thread: "panic: " and `text` on
// standard error in one write, then exit status 2. Lines already written to
// standard output stay; nothing else runs.
[[noreturn]] void ExitInFailureForm(std::string_view text);

}  // namespace vy::platform

#endif  // VY_PLATFORM_CONSOLE_H_
