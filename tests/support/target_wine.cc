// vy.exe under Wine. Wine names the home itself (USERPROFILE is
// C:\users\<user> inside the Wine prefix, whatever this machine's
// environment says), so every home gets a Wine prefix of its own. Making
// one takes seconds, so the first home makes a template beside the build
// and every home after it starts as a copy, the system's files linked.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/support/target_system.h"
#include "tests/support/vy_runs.h"

namespace vy::test_support {
namespace {

namespace fs = std::filesystem;

// How long a Wine server waits for clients once the last has gone. The
// home ends its server on the way out; this bounds how long one outlives
// a test program that died.
constexpr char kServerPersistence[] = "-p30";

std::string WineProgram(const char* name) {
  for (const char* directory : {"/usr/bin/", "/usr/lib/wine/"}) {
    const std::string path = std::string(directory) + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return name;
}

const std::string& Wine() {
  static const std::string path = WineProgram("wine64");
  return path;
}

const std::string& WineServer() {
  static const std::string path = WineProgram("wineserver");
  return path;
}

// Runs a Wine program in `prefix` to its end, its output dropped.
void RunInPrefix(const std::vector<std::string>& command_line, const std::string& prefix) {
  std::vector<std::string> environment;
  for (const auto& [name, value] : target::BaseVariables()) {
    if (value) environment.push_back(name + "=" + *value);
  }
  environment.push_back("WINEPREFIX=" + prefix);
  environment.push_back("HOME=" + prefix);
  ChildProcess process = ChildProcess::Start(command_line, &environment);
  if (!process.running()) throw std::runtime_error("could not start " + command_line[0]);
  process.Wait();
}

void EndServer(const std::string& prefix) {
  RunInPrefix({WineServer(), "-k"}, prefix);
  RunInPrefix({WineServer(), "-w"}, prefix);
}

// The template prefix, made once for all test programs: the first to come
// makes it under a lock while the others wait.
const std::string& TemplatePrefix() {
  static const std::string path = [] {
    const std::string prefix = VY_WINE_PREFIX_TEMPLATE;
    const int lock = open((prefix + ".lock").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + prefix);
    if (!fs::exists(prefix)) {
      const std::string draft = prefix + ".draft";
      fs::remove_all(draft);
      RunInPrefix({Wine(), "cmd", "/c", "exit"}, draft);
      EndServer(draft);
      fs::rename(draft, prefix);
    }
    close(lock);
    return prefix;
  }();
  return path;
}

// Copies the template into `prefix`. The system's own files are only read,
// so they are linked; the registry, the settings and the users' folders are
// copied, since runs change them.
void CopyTemplate(const std::string& prefix) {
  const fs::path from = TemplatePrefix();
  fs::create_directory(prefix);
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    const fs::path relative = entry.path().lexically_relative(from);
    const fs::path to = prefix / relative;
    if (entry.is_symlink()) {
      fs::copy_symlink(entry.path(), to);
    } else if (entry.is_directory()) {
      fs::create_directory(to);
    } else if (relative.string().rfind("drive_c/windows/", 0) == 0 &&
               relative.extension() != ".ini") {
      fs::create_hard_link(entry.path(), to);
    } else {
      fs::copy_file(entry.path(), to);
    }
  }
}

std::string Prefix(const std::string& root) { return root + "/prefix"; }

std::string WindowsForm(const std::string& drive, const std::string& path) {
  std::string windows_path = drive + path;
  std::replace(windows_path.begin(), windows_path.end(), '/', '\\');
  return windows_path;
}

// Words that cmd would read as more than text.
bool PlainForCmd(const std::string& word) {
  return word.find_first_of(" \t\"&|<>^%()") == std::string::npos;
}

}  // namespace

TemporaryHome::TemporaryHome() {
  std::string pattern = (fs::temp_directory_path() / "vy-wine-home-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  CopyTemplate(Prefix(root_));
  for (const auto& user : fs::directory_iterator(Prefix(root_) + "/drive_c/users")) {
    if (user.path().filename() != "Public") path_ = user.path().string();
  }
  if (path_.empty()) throw std::runtime_error("the Wine prefix has no user");
  // The server and Wine's own services start here, once: a run whose file
  // size is limited must not start a server that inherits the limit, and
  // services started from a run would hold its output pipes open long
  // after vy.exe ended.
  RunInPrefix({WineServer(), kServerPersistence}, Prefix(root_));
  RunInPrefix({Wine(), "cmd", "/c", "exit"}, Prefix(root_));
}

TemporaryHome::~TemporaryHome() {
  EndServer(Prefix(root_));
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::string TemporaryHome::AsVyNamesIt(const std::string& path) const {
  const std::string drive_c = Prefix(root_) + "/drive_c";
  if (path.rfind(drive_c + "/", 0) == 0) return WindowsForm("C:", path.substr(drive_c.size()));
  return WindowsForm("Z:", path);
}

Environment TemporaryHome::Variables() const {
  return {{"WINEPREFIX", Prefix(root_)}, {"HOME", root_}};
}

const TargetSystem kSystem = {
    "USERPROFILE",
    "%userprofile% is not defined",
    "path not found",
    "path not found",
    "general failure",
    "access denied",
    [](const std::string& path) { return "open " + path + ": access denied"; },
    ".lock",
    // Wine hands vy.exe this machine's descriptors: /dev/full is a full
    // disk to it.
    "disk full",
    // Wine ignores SIGPIPE, so the write itself fails.
    0,
    2,
    "access denied",
};

namespace target {

Environment BaseVariables() {
  return {{"PATH", "/usr/local/bin:/usr/bin:/bin"},
          {"TZ", "UTC"},
          // Wine reads the command line in this machine's encoding.
          {"LANG", "C.UTF-8"},
          {"WINEDEBUG", "-all"},
          // Nothing asks for the .NET or HTML engines Wine would offer to fetch.
          {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
}

std::vector<std::string> CommandLine(const std::vector<std::string>& arguments,
                                     const Environment& environment) {
  const auto home = environment.find("USERPROFILE");
  if (home == environment.end()) {
    std::vector<std::string> command_line = {Wine(), VY_WINDOWS_BINARY};
    command_line.insert(command_line.end(), arguments.begin(), arguments.end());
    return command_line;
  }
  // Only a Windows program can name the home for vy.exe: cmd sets it (or,
  // given nothing, removes it) and starts vy.exe.
  const std::string value = home->second.value_or("");
  std::vector<std::string> command_line = {
      Wine(),
      "cmd",
      "/c",
      "set",
      "USERPROFILE=" + value + "&&",
      WindowsForm("Z:", fs::absolute(VY_WINDOWS_BINARY).string())};
  for (const std::string& word : arguments) {
    if (!PlainForCmd(word)) throw std::invalid_argument("not plain enough for cmd: " + word);
    command_line.push_back(word);
  }
  if (!PlainForCmd(value)) throw std::invalid_argument("not plain enough for cmd: " + value);
  return command_line;
}

// Now and then, on a busy machine, Wine ends vy.exe before its first
// instruction, and says nothing, since its own messages are off: its loader
// finds that a system DLL failed to initialise (the status is
// STATUS_DLL_INIT_FAILED, of which the exit status keeps the low byte), or
// its start-up cannot map the shared user data where it must ("failed to
// map the shared user data: c0000018", status 1), or it fails in a way not
// seen yet. Whichever it is, the status is one that vy never gives.
std::string StartFailure(const RunResult& run) {
  if (!EndedAsVyNeverEnds(run)) return {};
  constexpr unsigned kDllInitFailed = 0xC0000142;
  if (run.exit_status == static_cast<int>(kDllInitFailed & 0xFF)) {
    return "Wine could not initialise its DLLs (status 0xC0000142)";
  }
  return "Wine's start-up failed (status " + std::to_string(run.exit_status) + ")";
}

}  // namespace target
}  // namespace vy::test_support
