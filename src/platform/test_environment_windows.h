#ifndef VY_PLATFORM_TEST_ENVIRONMENT_WINDOWS_H_
#define VY_PLATFORM_TEST_ENVIRONMENT_WINDOWS_H_

// For tests only, through platform/test_environment.h: the environment on
// Windows, where vy reads some variables through the C library (getenv)
// and others in UTF-16 from the system (GetEnvironmentVariableW). The C
// library's _wputenv_s changes both copies; SetEnvironmentVariableW alone
// would leave getenv's copy as it was. windows.h stays out, so that its
// macros cannot rename what the tests call.

#include <stdlib.h>
#include <wchar.h>

#include <optional>
#include <string>

#include "platform/wide_text_windows.h"

namespace vy::platform {

// The variable that names the user's home (platform/home_windows.cc).
inline constexpr char kHomeVariable[] = "USERPROFILE";

inline std::optional<std::string> TestEnvironmentValue(const char* name) {
  const wchar_t* value = _wgetenv(Widen(name).c_str());
  if (value == nullptr) return std::nullopt;
  return Narrow(value);
}

// Sets `name` to `value`, or removes it given null. The C library keeps no
// empty variables: an empty `value` removes it too.
inline void SetTestEnvironmentValue(const char* name, const char* value) {
  _wputenv_s(Widen(name).c_str(), value != nullptr ? Widen(value).c_str() : L"");
}

}  // namespace vy::platform

#endif  // VY_PLATFORM_TEST_ENVIRONMENT_WINDOWS_H_
