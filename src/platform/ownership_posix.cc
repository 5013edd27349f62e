#include "platform/ownership_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_message.h"

namespace vy::platform {
namespace {

// The form of every failure of the file system, for a reason the system
// gives.
Error SystemFailure(std::string_view operation, const std::string& path, int error_number) {
  return Error::Failure(std::string(operation) + " " + path + ": " +
                        SystemMessage(static_cast<unsigned long>(error_number)));
}

bool RunsAsRoot() { return geteuid() == 0; }

}  // namespace

Error GiveToOwnerOfFolder(const std::string& folder, int descriptor, const std::string& path) {
  if (!RunsAsRoot()) return Error();
  struct stat status = {};
  if (stat(folder.c_str(), &status) != 0) return SystemFailure("chown", path, errno);
  if (status.st_uid == geteuid()) return Error();
  if (fchown(descriptor, status.st_uid, status.st_gid) != 0) {
    return SystemFailure("chown", path, errno);
  }
  return Error();
}

}  // namespace vy::platform
