#ifndef VY_PLATFORM_HOME_H_
#define VY_PLATFORM_HOME_H_

#include <string>

#include "base/error.h"

namespace vy::platform {

// The user's home directory, exactly as the environment gives it: HOME on
// POSIX systems, USERPROFILE on Windows (read in UTF-16, so that a home
// with any letters comes through as UTF-8). When the variable is unset or
// empty the error is "$HOME is not defined" on POSIX systems and
// "%userprofile% is not defined" on Windows. Looked up afresh on every call.
Error GetHomeDirectory(std::string* home);

}  // namespace vy::platform

#endif  // VY_PLATFORM_HOME_H_
