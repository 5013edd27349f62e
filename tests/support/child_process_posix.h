#ifndef VY_TESTS_SUPPORT_CHILD_PROCESS_POSIX_H_
#define VY_TESTS_SUPPORT_CHILD_PROCESS_POSIX_H_

// Programs that a test starts and that cannot outlive it. Each child is
// killed by the kernel when the thread that started it ends, so a test
// program that CTest kills for running too long takes its children along
// instead of leaving them to hang on.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace vy::test_support {

// Where a child's standard streams go; -1 means /dev/null.
struct ChildStreams {
  int input = -1;
  int output = -1;
  int error = -1;
};

class ChildProcess {
 public:
  // Starts `arguments` (a program found on PATH when its name holds no
  // "/") with `environment` ("NAME=value" texts; the test's own when
  // null). With a `file_size_limit`, no file the child writes may grow past
  // that many bytes, and the write that would fails with EFBIG instead of
  // killing it: the one way to make a write fail even for root. The result
  // is not running when the program could not be started.
  static ChildProcess Start(const std::vector<std::string>& arguments,
                            const std::vector<std::string>* environment = nullptr,
                            ChildStreams streams = ChildStreams(),
                            std::optional<unsigned long> file_size_limit = std::nullopt) {
    // Everything the child needs is made before fork: in a test with
    // threads the child may only make async-signal-safe calls.
    std::vector<std::string> argument_texts = arguments;
    argument_texts[0] = FindProgram(arguments[0]);
    std::vector<std::string> environment_texts;
    if (environment != nullptr) environment_texts = *environment;
    std::vector<char*> argv = Pointers(argument_texts);
    std::vector<char*> envp = Pointers(environment_texts);
    char* const* child_environment = environment != nullptr ? envp.data() : environ;
    const int null_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int null_output = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int input = streams.input >= 0 ? streams.input : null_input;
    const int output = streams.output >= 0 ? streams.output : null_output;
    const int error = streams.error >= 0 ? streams.error : null_output;
    int exec_failure[2];  // closed by a successful exec; carries errno otherwise
    if (pipe2(exec_failure, O_CLOEXEC) != 0) std::abort();
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);  // the parent is already gone
      dup2(input, STDIN_FILENO);
      dup2(output, STDOUT_FILENO);
      dup2(error, STDERR_FILENO);
      if (file_size_limit) {
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {*file_size_limit, *file_size_limit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      execve(argv[0], argv.data(), child_environment);
      const int reason = errno;
      (void)!write(exec_failure[1], &reason, sizeof reason);
      _exit(127);
    }
    close(exec_failure[1]);
    close(null_input);
    close(null_output);
    int reason = 0;
    ssize_t count;
    do {
      count = read(exec_failure[0], &reason, sizeof reason);
    } while (count < 0 && errno == EINTR);
    close(exec_failure[0]);
    if (pid < 0) return ChildProcess();
    if (count > 0) {
      waitpid(pid, nullptr, 0);
      return ChildProcess();
    }
    return ChildProcess(pid);
  }

  ChildProcess() = default;
  ~ChildProcess() {
    if (running()) {
      kill(pid_, SIGTERM);
      Wait();
    }
  }
  ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
  ChildProcess& operator=(ChildProcess&& other) noexcept {
    std::swap(pid_, other.pid_);
    return *this;
  }

  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Waits for the child to end and returns its wait status.
  int Wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}

  static std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
  }

  // The path of a program named without a "/", looked up on PATH.
  static std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::string directories = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
      const size_t end = directories.find(':', start);
      const std::string candidate = directories.substr(start, end - start) + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
      if (end == std::string::npos) return name;
      start = end + 1;
    }
  }

  pid_t pid_ = -1;
};

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_CHILD_PROCESS_POSIX_H_
