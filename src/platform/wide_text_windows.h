#ifndef VY_PLATFORM_WIDE_TEXT_WINDOWS_H_
#define VY_PLATFORM_WIDE_TEXT_WINDOWS_H_

#include <string>
#include <string_view>

namespace vy::platform {

// Windows speaks UTF-16 and vy UTF-8. A byte that is no part of valid UTF-8
// becomes U+FFFD, and an unpaired surrogate the same on the way back.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

// An environment variable's value in UTF-8, or "" when it is unset.
std::string EnvironmentValue(const wchar_t* name);

// The system's own message for an error code, in lower case at the start
// and without the full stop and line break that end it; with `module`, the
// message that library (say "winhttp.dll") has for its own codes.
std::string SystemMessage(unsigned long error_code, const wchar_t* module = nullptr);

}  // namespace vy::platform

#endif  // VY_PLATFORM_WIDE_TEXT_WINDOWS_H_
