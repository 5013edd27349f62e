#ifndef VY_PLATFORM_SYSTEM_MESSAGE_WINDOWS_H_
#define VY_PLATFORM_SYSTEM_MESSAGE_WINDOWS_H_

#include <string>

namespace vy::platform {

// The message that a system library (say "winhttp.dll") has for one of its
// own error codes, in the form of SystemMessage (system_message.h).
std::string LibraryMessage(const wchar_t* module, unsigned long error_code);

}  // namespace vy::platform

#endif  // VY_PLATFORM_SYSTEM_MESSAGE_WINDOWS_H_
