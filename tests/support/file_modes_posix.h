#ifndef VY_TESTS_SUPPORT_FILE_MODES_POSIX_H_
#define VY_TESTS_SUPPORT_FILE_MODES_POSIX_H_

// For the tests of the modes that vy gives its files: Windows has no
// permission bits to check.

#include <sys/stat.h>

#include <string>

namespace vy::test_support {

// The permission bits of the file at `path` (mode & 07777), or 0 when there
// is none.
inline mode_t Permissions(const std::string& path) {
  struct stat status = {};
  if (stat(path.c_str(), &status) != 0) return 0;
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

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_FILE_MODES_POSIX_H_
