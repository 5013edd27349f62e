#ifndef VY_PLATFORM_SYSTEM_MESSAGE_H_
#define VY_PLATFORM_SYSTEM_MESSAGE_H_

#include <string>

namespace vy::platform {

// The system's own words for one of its error codes (an errno value on
// POSIX systems, a GetLastError() code on Windows), as a reason reads
// after a colon: lower case at the start, and without the full stop and
// line break that may end it. Thread-safe.
std::string SystemMessage(unsigned long error_code);

}  // namespace vy::platform

#endif  // VY_PLATFORM_SYSTEM_MESSAGE_H_
