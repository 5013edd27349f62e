#ifndef VY_TESTS_SUPPORT_UNPRIVILEGED_USER_POSIX_H_
#define VY_TESTS_SUPPORT_UNPRIVILEGED_USER_POSIX_H_

// An ordinary user, for the tests of what permissions forbid: the tests run
// as root, whom no file mode stops. The user and group 65534 (nobody and
// nogroup on Debian) own nothing of their own. Only root can become them,
// so these tests skip elsewhere (IsRoot).

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vy::test_support {

constexpr uid_t kUnprivilegedUser = 65534;
constexpr gid_t kUnprivilegedGroup = 65534;

inline bool IsRoot() { return geteuid() == 0; }

// Gives `path` and everything below it to the unprivileged user and group;
// links themselves, not what they point to.
inline void GiveToUnprivilegedUser(const std::string& path) {
  namespace fs = std::filesystem;
  (void)!lchown(path.c_str(), kUnprivilegedUser, kUnprivilegedGroup);
  if (!fs::is_directory(fs::symlink_status(path))) return;
  for (const auto& entry : fs::recursive_directory_iterator(path)) {
    (void)!lchown(entry.path().c_str(), kUnprivilegedUser, kUnprivilegedGroup);
  }
}

// Runs `body` in a child process that is the unprivileged user, with that
// group alone, and returns the text `body` returned. When the child cannot
// become that user or ends before it has answered, the text says so, and
// the test comparing it fails with that.
inline std::string AsUnprivilegedUser(const std::function<std::string()>& body) {
  int answer[2];
  if (pipe(answer) != 0) return "no pipe to the unprivileged child";
  const pid_t child = fork();
  if (child == 0) {
    close(answer[0]);
    std::string text;
    if (setgroups(0, nullptr) != 0 ||
        setresgid(kUnprivilegedGroup, kUnprivilegedGroup, kUnprivilegedGroup) != 0 ||
        setresuid(kUnprivilegedUser, kUnprivilegedUser, kUnprivilegedUser) != 0) {
      text = "could not become the unprivileged user";
    } else {
      text = body();
    }
    std::string_view rest = text;
    while (!rest.empty()) {
      const ssize_t written = write(answer[1], rest.data(), rest.size());
      if (written <= 0) break;
      rest.remove_prefix(static_cast<size_t>(written));
    }
    _exit(0);
  }
  close(answer[1]);
  std::string text;
  char buffer[4096];
  ssize_t count;
  while ((count = read(answer[0], buffer, sizeof buffer)) > 0) text.append(buffer, count);
  close(answer[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return "the unprivileged child did not end normally: " + text;
  }
  return text;
}

// The words that run a program as the unprivileged user, before its own
// command line.
inline std::vector<std::string> UnprivilegedUserCommand() {
  return {"setpriv", "--reuid=" + std::to_string(kUnprivilegedUser),
          "--regid=" + std::to_string(kUnprivilegedGroup), "--clear-groups"};
}

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_UNPRIVILEGED_USER_POSIX_H_
