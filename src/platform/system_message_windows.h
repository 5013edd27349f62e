#ifndef VY_PLATFORM_SYSTEM_MESSAGE_WINDOWS_H_
#define VY_PLATFORM_SYSTEM_MESSAGE_WINDOWS_H_

#include <string>

namespace vy::platform {

// The system's own message for an error code, in lower case at the start
// and without the full stop and line break that end it; with `module`, the
// message that library (say "winhttp.dll") has for its own codes.
std::string SystemMessage(unsigned long error_code, const wchar_t* module = nullptr);

}  // namespace vy::platform

#endif  // VY_PLATFORM_SYSTEM_MESSAGE_WINDOWS_H_
