/*
 * Splits a path by its text alone, without asking the file system.
 */
#include "platform/files.h"

namespace vy::platform {

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/a" the substring below would be empty.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace vy::platform
