#ifndef VY_PLATFORM_TEST_ENVIRONMENT_H_
#define VY_PLATFORM_TEST_ENVIRONMENT_H_

// For tests only: environment variables changed for a test's lifetime, in
// the form that the code under test reads them on each system. Header-only,
// since the end-to-end tests link no platform library.

#include <optional>
#include <string>

// Which calls see a change differs by system, and so does the name of the
// home variable; each side of this seam is one small header.
#ifdef _WIN32
#include "platform/test_environment_windows.h"
#else
#include "platform/test_environment_posix.h"
#endif

namespace vy::platform {

// Sets (or, given null, removes) one environment variable, and puts back
// what it was when the object ends.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value)
      : name_(name), previous_(TestEnvironmentValue(name)) {
    SetTestEnvironmentValue(name, value);
  }
  ~ScopedEnvironment() {
    SetTestEnvironmentValue(name_.c_str(), previous_ ? previous_->c_str() : nullptr);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace vy::platform

#endif  // VY_PLATFORM_TEST_ENVIRONMENT_H_
