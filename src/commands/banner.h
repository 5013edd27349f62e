#ifndef VY_COMMANDS_BANNER_H_
#define VY_COMMANDS_BANNER_H_

#include <string>

namespace vy::commands {

// The report's banner as one console line: an empty line, the seven rows
// of "VY" drawn in 3D block letters, each indented by three tabs and padded
// with spaces to one common width, then a line of three tabs; the final
// line feed included.
std::string BannerLine();

}  // namespace vy::commands

#endif  // VY_COMMANDS_BANNER_H_
