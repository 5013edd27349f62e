#ifndef VY_TESTS_SUPPORT_TEMPORARY_HOME_H_
#define VY_TESTS_SUPPORT_TEMPORARY_HOME_H_

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "tests/support/environment.h"

namespace vy::test_support {

// Variables for a run of vy; one mapped to nullopt is left out.
using Environment = std::map<std::string, std::optional<std::string>>;

// A fresh home directory of its own, removed with everything in it when the
// object ends. On this machine (temporary_home.cc) this process's home
// variable names it meanwhile, so that the code under test here finds it;
// a run of the built vy finds it through Variables(). For vy.exe under Wine
// (target_wine.cc) it lives in a Wine prefix of its own, whose Wine server
// ends with it.
class TemporaryHome {
 public:
  TemporaryHome();
  ~TemporaryHome();
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;

  // Where the test finds the home and the data files on this machine.
  const std::string& path() const { return path_; }
  std::string DataDirectory() const { return path_ + "/vy"; }
  std::string ProfilePath() const { return path_ + "/vy/profile.json"; }
  std::string WalletPath() const { return path_ + "/vy/wallet.json"; }
  void MakeDataDirectory() const { std::filesystem::create_directory(DataDirectory()); }

  // A path on this machine as vy names it in its messages and its files:
  // the same path here, "C:\users\ada\..." or "Z:\tmp\..." under Wine.
  // vy joins "/vy/profile.json" to its home as it stands, so the files
  // show as "C:\users\ada/vy/profile.json" there.
  std::string AsVyNamesIt(const std::string& path) const;
  std::string ProfilePathAsVyNamesIt() const { return AsVyNamesIt(path_) + "/vy/profile.json"; }
  std::string WalletPathAsVyNamesIt() const { return AsVyNamesIt(path_) + "/vy/wallet.json"; }

  // The variables that point a run of vy at this home.
  Environment Variables() const;

 private:
  std::string root_;  // removed at the end; the home is inside it
  std::string path_;
  std::optional<ScopedEnvironment> home_variable_;
};

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_TEMPORARY_HOME_H_
