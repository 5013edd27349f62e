#ifndef VY_TESTS_SUPPORT_ENVIRONMENT_H_
#define VY_TESTS_SUPPORT_ENVIRONMENT_H_

// Environment variables changed for a test's lifetime, in the form that
// the code under test reads them on each system.

#include <optional>
#include <string>

// Which calls see a change differs by system; each side of this seam is one
// small header.
#ifdef _WIN32
#include "tests/support/environment_windows.h"
#else
#include "tests/support/environment_posix.h"
#endif

namespace vy::test_support {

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

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_ENVIRONMENT_H_
