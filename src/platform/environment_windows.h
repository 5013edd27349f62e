#ifndef VY_PLATFORM_ENVIRONMENT_WINDOWS_H_
#define VY_PLATFORM_ENVIRONMENT_WINDOWS_H_

#include <string>

namespace vy::platform {

// An environment variable's value in UTF-8, or "" when it is unset.
std::string EnvironmentValue(const wchar_t* name);

}  // namespace vy::platform

#endif  // VY_PLATFORM_ENVIRONMENT_WINDOWS_H_
