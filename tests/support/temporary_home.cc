// The home on this machine, for the code under test in this process and
// for the vy built for it.
#include "tests/support/temporary_home.h"

#include <filesystem>
#include <random>

#include "tests/support/target_system.h"

namespace vy::test_support {
namespace {

std::string MakeDirectory() {
  std::random_device random;
  for (;;) {
    const std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / ("vy-home-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) return candidate.string();
  }
}

}  // namespace

TemporaryHome::TemporaryHome() : root_(MakeDirectory()), path_(root_) {
  home_variable_.emplace(kSystem.home_variable, path_.c_str());
}

TemporaryHome::~TemporaryHome() {
  home_variable_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string TemporaryHome::AsVyNamesIt(const std::string& path) const { return path; }

Environment TemporaryHome::Variables() const { return {{kSystem.home_variable, path_}}; }

}  // namespace vy::test_support
