#ifndef VY_TESTS_SUPPORT_ENVIRONMENT_WINDOWS_H_
#define VY_TESTS_SUPPORT_ENVIRONMENT_WINDOWS_H_

// Through tests/support/environment.h: the environment on Windows, where
// vy reads some variables through the C library (getenv) and others in
// UTF-16 from the system (GetEnvironmentVariableW). The C library's
// _wputenv_s changes both copies; SetEnvironmentVariableW alone would leave
// getenv's copy as it was. windows.h stays out, so that its macros cannot
// rename what the tests call.

#include <stdlib.h>
#include <wchar.h>

#include <optional>
#include <string>

#include "platform/wide_text_windows.h"

// As processenv.h declares it.
extern "C" __declspec(dllimport) int __stdcall SetEnvironmentVariableW(const wchar_t* name,
                                                                       const wchar_t* value);

namespace vy::test_support {

inline std::optional<std::string> TestEnvironmentValue(const char* name) {
  const wchar_t* value = _wgetenv(platform::Widen(name).c_str());
  if (value == nullptr) return std::nullopt;
  return platform::Narrow(value);
}

// Sets `name` to `value`, or removes it given null. The C library keeps no
// empty variables, so an empty `value` removes the C library's copy and
// leaves an empty one in the system's.
inline void SetTestEnvironmentValue(const char* name, const char* value) {
  const std::wstring wide_name = platform::Widen(name);
  _wputenv_s(wide_name.c_str(), value != nullptr ? platform::Widen(value).c_str() : L"");
  if (value != nullptr && *value == '\0') SetEnvironmentVariableW(wide_name.c_str(), L"");
}

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_ENVIRONMENT_WINDOWS_H_
