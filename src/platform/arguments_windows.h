#ifndef VY_PLATFORM_ARGUMENTS_WINDOWS_H_
#define VY_PLATFORM_ARGUMENTS_WINDOWS_H_

#include <optional>
#include <string>
#include <vector>

namespace vy::platform {

// The words of a Windows command line, split as the C runtime splits it,
// in UTF-8; an unpaired surrogate comes as the three bytes that would
// encode it, which are not valid UTF-8. Nothing when it cannot be split.
std::optional<std::vector<std::string>> CommandLineWords(const wchar_t* command_line);

}  // namespace vy::platform

#endif  // VY_PLATFORM_ARGUMENTS_WINDOWS_H_
