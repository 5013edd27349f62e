#ifndef VY_PLATFORM_ARGUMENTS_H_
#define VY_PLATFORM_ARGUMENTS_H_

#include <string>
#include <vector>

namespace vy::platform {

// The process's command line as UTF-8 words, the program's path first,
// from what `main` was given. A word that is not valid text stays not
// valid UTF-8: on POSIX systems its bytes come as they are, and on Windows
// an unpaired surrogate comes as the three bytes that would encode it.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace vy::platform

#endif  // VY_PLATFORM_ARGUMENTS_H_
