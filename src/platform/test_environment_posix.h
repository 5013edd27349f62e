#ifndef VY_PLATFORM_TEST_ENVIRONMENT_POSIX_H_
#define VY_PLATFORM_TEST_ENVIRONMENT_POSIX_H_

// For tests only, through platform/test_environment.h: the environment as
// POSIX code reads it, with getenv.

#include <stdlib.h>

#include <optional>
#include <string>

namespace vy::platform {

// The variable that names the user's home (platform/home_posix.cc).
inline constexpr char kHomeVariable[] = "HOME";

inline std::optional<std::string> TestEnvironmentValue(const char* name) {
  const char* value = getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Sets `name` to `value`, or removes it given null.
inline void SetTestEnvironmentValue(const char* name, const char* value) {
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace vy::platform

#endif  // VY_PLATFORM_TEST_ENVIRONMENT_POSIX_H_
