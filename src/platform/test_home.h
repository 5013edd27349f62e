#ifndef VY_PLATFORM_TEST_HOME_H_
#define VY_PLATFORM_TEST_HOME_H_

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/test_environment.h"

namespace vy::platform {

// For tests: points the home variable (HOME, or USERPROFILE on Windows) at
// a fresh temporary directory for the test's lifetime, and offers small
// file helpers. Paths are formed as vy forms them: the home as the system
// gives it, then "/vy/...".
class TestHome {
 public:
  TestHome() : path_(MakeDirectory()), home_(kHomeVariable, path_.c_str()) {}
  ~TestHome() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;

  const std::string& path() const { return path_; }
  std::string DataDirectory() const { return path_ + "/vy"; }
  std::string ProfilePath() const { return path_ + "/vy/profile.json"; }
  std::string WalletPath() const { return path_ + "/vy/wallet.json"; }
  // The profile's path as a JSON string holds it, without the quotes: a
  // Windows home's backslashes come doubled.
  std::string ProfilePathInJson() const {
    std::string escaped;
    for (char letter : ProfilePath()) {
      if (letter == '\\' || letter == '"') escaped += '\\';
      escaped += letter;
    }
    return escaped;
  }
  void MakeDataDirectory() const { std::filesystem::create_directory(DataDirectory()); }

  static std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
  }
  static void Write(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
  }
  // The names in `directory`, sorted.
  static std::vector<std::string> Entries(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  static std::string MakeDirectory() {
    std::random_device random;
    for (;;) {
      const std::filesystem::path candidate =
          std::filesystem::temp_directory_path() / ("vy-store-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) return candidate.string();
    }
  }

  std::string path_;
  ScopedEnvironment home_;
};

}  // namespace vy::platform

#endif  // VY_PLATFORM_TEST_HOME_H_
