#ifndef VY_PLATFORM_HOME_H_
#define VY_PLATFORM_HOME_H_

#include <string>

#include "base/error.h"

namespace vy::platform {

// The user's home directory, exactly as the environment gives it (HOME), or
// the error "$HOME is not defined" when the variable is unset or empty.
// Looked up afresh on every call.
Error GetHomeDirectory(std::string* home);

}  // namespace vy::platform

#endif  // VY_PLATFORM_HOME_H_
