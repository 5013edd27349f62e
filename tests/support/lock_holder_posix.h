#ifndef VY_TESTS_SUPPORT_LOCK_HOLDER_POSIX_H_
#define VY_TESTS_SUPPORT_LOCK_HOLDER_POSIX_H_

// Another process that holds a folder's lock as a run of vy holds it while
// it saves (flock on the folder itself), standing in for a run that does
// not let go: one stopped with Ctrl-Z, say.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace vy::test_support {

class LockHolder {
 public:
  // Returns once the lock on `directory` is held, for `hold` or until the
  // holder ends, whichever is first. `taken()` says whether it was.
  LockHolder(const std::string& directory, std::chrono::milliseconds hold) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    const pid_t parent = getpid();
    const unsigned microseconds = static_cast<unsigned>(hold.count()) * 1000;
    child_ = fork();
    if (child_ == 0) {
      // Only calls that are safe between fork and exec: the test may run
      // threads.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(1);
      const int folder = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder < 0 || flock(folder, LOCK_EX) != 0) _exit(1);
      (void)!write(ready[1], "x", 1);
      usleep(microseconds);
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ssize_t count;
    do {
      count = read(ready[0], &byte, 1);
    } while (count < 0 && errno == EINTR);
    close(ready[0]);
    taken_ = count == 1;
  }
  ~LockHolder() {
    if (child_ <= 0) return;
    kill(child_, SIGKILL);
    while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool taken() const { return taken_; }

 private:
  pid_t child_ = -1;
  bool taken_ = false;
};

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_LOCK_HOLDER_POSIX_H_
