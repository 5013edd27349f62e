#ifndef VY_PLATFORM_TEST_HOME_H_
#define VY_PLATFORM_TEST_HOME_H_

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vy::platform {

// For tests: points HOME at a fresh temporary directory for the test's
// lifetime, with a known umask, and offers small file helpers.
class TestHome {
 public:
  TestHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vy-store-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    const char* previous = getenv("HOME");
    had_home_ = previous != nullptr;
    if (had_home_) previous_home_ = previous;
    setenv("HOME", path_.c_str(), 1);
    previous_umask_ = umask(022);
  }
  ~TestHome() {
    umask(previous_umask_);
    if (had_home_) {
      setenv("HOME", previous_home_.c_str(), 1);
    } else {
      unsetenv("HOME");
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::string& path() const { return path_; }
  std::string DataDirectory() const { return path_ + "/vy"; }
  std::string ProfilePath() const { return path_ + "/vy/profile.json"; }
  std::string WalletPath() const { return path_ + "/vy/wallet.json"; }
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
  static mode_t Permissions(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
  }

 private:
  std::string path_;
  bool had_home_ = false;
  std::string previous_home_;
  mode_t previous_umask_ = 022;
};

}  // namespace vy::platform

#endif  // VY_PLATFORM_TEST_HOME_H_
