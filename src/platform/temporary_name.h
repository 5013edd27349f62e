#ifndef VY_PLATFORM_TEMPORARY_NAME_H_
#define VY_PLATFORM_TEMPORARY_NAME_H_

#include <string>
#include <string_view>

namespace vy::platform {

// The names of the temporary files that a replacement writes beside its
// target, ".<name>.tmp-<process>-<nanoseconds>-<counter>", shared by every
// system so that each knows the leftovers of a killed writer again.

// A name beside `target` that no other writer picks at the same moment:
// `process` and `nanoseconds` tell writers apart, and a counter the
// replacements of one process. Thread-safe.
std::string TemporaryName(const std::string& target, unsigned long process, long nanoseconds);

// Whether `name` has that form: for the file `base`, or for any file when
// `base` is empty.
bool IsTemporaryName(std::string_view name, std::string_view base);

// The last part of a path: everything after the last "/".
std::string BaseNameOf(const std::string& path);

}  // namespace vy::platform

#endif  // VY_PLATFORM_TEMPORARY_NAME_H_
