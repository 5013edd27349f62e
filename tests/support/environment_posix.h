#ifndef VY_TESTS_SUPPORT_ENVIRONMENT_POSIX_H_
#define VY_TESTS_SUPPORT_ENVIRONMENT_POSIX_H_

// Through tests/support/environment.h: the environment as POSIX code reads
// it, with getenv.

#include <stdlib.h>

#include <optional>
#include <string>

namespace vy::test_support {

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

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_ENVIRONMENT_POSIX_H_
