// The vy built for this machine, run directly, with HOME naming the home.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "harness.h"

namespace vy::e2e {

TemporaryHome::TemporaryHome() {
  // mkdtemp overwrites the six X's in place, so it needs a writable string, which afterwards holds
  // the new folder's name.
  std::string pattern = (std::filesystem::temp_directory_path() / "vy-home-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  path_ = pattern;
}

TemporaryHome::~TemporaryHome() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

// vy runs directly on this machine, so it names paths just as the test does.
std::string TemporaryHome::Shown(const std::string& path) const { return path; }

Environment TemporaryHome::Variables() const { return {{"HOME", path_}}; }

const TargetSystem kSystem = {
    "HOME",
    "$HOME is not defined",
    "no such file or directory",
    "not a directory",
    "file too large",
    [](const std::string& shown_path) { return "read " + shown_path + ": is a directory"; },
    nullptr,
};

namespace target {

// Fixed values, so that runs don't depend on the search path or time zone of whoever starts the
// tests.
Environment BaseVariables() { return {{"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"TZ", "UTC"}}; }

std::vector<std::string> CommandLine(const std::vector<std::string>& arguments,
                                     const Environment& /*environment*/) {
  std::vector<std::string> command_line = {VY_BINARY};
  command_line.insert(command_line.end(), arguments.begin(), arguments.end());
  return command_line;
}

}  // namespace target
}  // namespace vy::e2e
