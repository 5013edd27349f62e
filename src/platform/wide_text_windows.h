#ifndef VY_PLATFORM_WIDE_TEXT_WINDOWS_H_
#define VY_PLATFORM_WIDE_TEXT_WINDOWS_H_

#include <string>
#include <string_view>

namespace vy::platform {

// Windows speaks UTF-16 and vy UTF-8. A byte that is no part of valid UTF-8
// becomes U+FFFD, and an unpaired surrogate the same on the way back.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

}  // namespace vy::platform

#endif  // VY_PLATFORM_WIDE_TEXT_WINDOWS_H_
