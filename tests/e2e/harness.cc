/*
 * Starts the built program as a child process with a controlled environment, collects both of its
 * outputs and its exit status, and offers small file helpers for checking what it left. The run
 * functions differ only in the command line, environment and limit they hand to Spawn, which does
 * the work and returns once both outputs have closed and the child has ended. A temporary home
 * must outlive the runs that point at it, since its destructor deletes the directory.
 */
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vy::e2e {

TemporaryHome::TemporaryHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vy-home-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and the
  // finished name is read from there.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TemporaryHome::~TemporaryHome() {
  // With an error code, a removal that fails does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {

RunResult Spawn(std::vector<std::string> argument_texts,
          const std::map<std::string, std::optional<std::string>>& environment,
          std::optional<unsigned long> file_size_limit) {
  std::map<std::string, std::optional<std::string>> variables = {
      {"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"TZ", "UTC"}};
  // The caller's entries replace the base ones, and nullopt removes a variable: {"TZ", nullopt}
  // starts the child without TZ.
  for (const auto& [name, value] : environment) variables[name] = value;
  std::vector<std::string> environment_texts;
  for (const auto& [name, value] : variables) {
    if (value) environment_texts.push_back(name + "=" + *value);
  }

  // The pointers lead into the strings themselves, so both text vectors must stay alive and
  // unchanged until the spawn. The null at the end marks where each list stops.
  auto pointers = [](std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
  };
  std::vector<char*> argv = pointers(argument_texts);
  std::vector<char*> envp = pointers(environment_texts);

  int output_pipe[2], error_pipe[2];
  // Close-on-exec drops the original pipe ends in the child; the copies made as descriptors 1 and
  // 2 stay open.
  if (pipe2(output_pipe, O_CLOEXEC) != 0 || pipe2(error_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, error_pipe[1], 2);
  // The child inherits both the limit and the ignored signal, so the write
  // that crosses the limit fails with EFBIG instead of ending the process.
  struct rlimit saved_limit;
  getrlimit(RLIMIT_FSIZE, &saved_limit);
  if (file_size_limit) {
    signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard one stays, so that this process may raise its own
    // limit again after the spawn.
    struct rlimit limit = {*file_size_limit, saved_limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  pid_t child;
  // The first word must be a path, since posix_spawn does not search PATH. It returns an error
  // number rather than setting errno.
  int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  if (file_size_limit) setrlimit(RLIMIT_FSIZE, &saved_limit);
  posix_spawn_file_actions_destroy(&actions);
  // While this process held a write end, the reads below would never see the end of the stream.
  close(output_pipe[1]);
  close(error_pipe[1]);
  if (spawned != 0) throw std::runtime_error("posix_spawn failed");

  RunResult run;
  // Both streams are read in turn as data arrives. Draining one first could hang, with the child
  // blocked on the other's full pipe.
  struct pollfd streams[2] = {{output_pipe[0], POLLIN, 0}, {error_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.standard_output, &run.standard_error};
  int open_streams = 2;
  while (open_streams > 0) {
    if (poll(streams, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A hang-up sets revents without POLLIN, so any event leads to a read, which then returns 0
      // at the end.
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      char buffer[65536];
      ssize_t count = read(streams[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        sinks[i]->append(buffer, count);
      } else {
        close(streams[i].fd);
        // poll skips negative descriptors, so a finished stream no longer wakes the loop.
        streams[i].fd = -1;
        --open_streams;
      }
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::vector<std::string> VyCommandLine(const std::vector<std::string>& arguments) {
  std::vector<std::string> command_line = {VY_BINARY};
  command_line.insert(command_line.end(), arguments.begin(), arguments.end());
  return command_line;
}

}  // namespace

RunResult RunVy(const std::vector<std::string>& arguments,
          const std::map<std::string, std::optional<std::string>>& environment) {
  return Spawn(VyCommandLine(arguments), environment, std::nullopt);
}

RunResult RunVyUnder(const std::vector<std::string>& wrapper,
                     const std::vector<std::string>& arguments,
                     const std::map<std::string, std::optional<std::string>>& environment) {
  std::vector<std::string> command_line = wrapper;
  // The wrapper's words come first: {"/bin/w", "-x"} with {"get"} runs /bin/w -x, then the binary,
  // then get.
  for (const std::string& word : VyCommandLine(arguments)) command_line.push_back(word);
  return Spawn(command_line, environment, std::nullopt);
}

RunResult RunVy(const TemporaryHome& home, const std::vector<std::string>& arguments) {
  return RunVy(arguments, {{"HOME", home.path()}});
}

RunResult RunVyWithFileSizeLimit(const TemporaryHome& home, const std::vector<std::string>& arguments,
                           unsigned long bytes) {
  return Spawn(VyCommandLine(arguments), {{"HOME", home.path()}}, bytes);
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty string, just as an empty file does.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << contents;
}

bool Exists(const std::string& path) {
  struct stat status;
  // lstat does not follow links, so a link whose target is gone still counts as existing.
  return lstat(path.c_str(), &status) == 0;
}

mode_t Permissions(const std::string& path) {
  struct stat status;
  // Follows links, and gives 0 when the path cannot be examined. The mask drops the file type:
  // 0100644 becomes 0644.
  if (stat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & 07777;
}

}  // namespace vy::e2e
