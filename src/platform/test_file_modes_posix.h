#ifndef VY_PLATFORM_TEST_FILE_MODES_POSIX_H_
#define VY_PLATFORM_TEST_FILE_MODES_POSIX_H_

// For POSIX tests of the modes that vy gives its files: Windows has no
// permission bits to check.

#include <sys/stat.h>

#include <string>

namespace vy::platform {

// The permission bits of the file at `path`.
inline mode_t Permissions(const std::string& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

// Sets the umask to 022 for its lifetime, so that the modes of new files
// do not depend on the shell that started the tests.
class KnownUmask {
 public:
  KnownUmask() : previous_(umask(022)) {}
  ~KnownUmask() { umask(previous_); }
  KnownUmask(const KnownUmask&) = delete;
  KnownUmask& operator=(const KnownUmask&) = delete;

 private:
  mode_t previous_;
};

}  // namespace vy::platform

#endif  // VY_PLATFORM_TEST_FILE_MODES_POSIX_H_
