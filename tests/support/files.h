#ifndef VY_TESTS_SUPPORT_FILES_H_
#define VY_TESTS_SUPPORT_FILES_H_

// Whole files read and written byte for byte, what a directory holds, and
// text as a JSON string holds it: what tests look at and set up.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vy::test_support {

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

inline void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

// Whether anything stands at `path`, even a link to nowhere.
inline bool Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

// The names in `directory`, sorted.
inline std::vector<std::string> Entries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// `text` as it stands between the quotes of a JSON string: quotes and
// backslashes escaped, control characters as \u00XX. A Windows path's
// backslashes come doubled.
inline std::string JsonEscaped(const std::string& text) {
  std::string escaped;
  for (const unsigned char byte : text) {
    if (byte == '"' || byte == '\\') {
      escaped += '\\';
      escaped += static_cast<char>(byte);
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      escaped += escape;
    } else {
      escaped += static_cast<char>(byte);
    }
  }
  return escaped;
}

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_FILES_H_
