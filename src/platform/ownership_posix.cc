#include "platform/ownership_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/file_system.h"
#include "platform/system_message.h"

namespace vy::platform {
namespace {

// As many links as the system itself follows before it gives up.
constexpr int kMostLinksFollowed = 40;

// The form of every failure of the file system, for a reason the system
// gives.
Error SystemFailure(std::string_view operation, const std::string& path, int error_number) {
  return Error::Failure(std::string(operation) + " " + path + ": " +
                        SystemMessage(static_cast<unsigned long>(error_number)));
}

Error Refused(std::string_view operation, const std::string& path, std::string_view reason) {
  return Error::Failure(std::string(operation) + " " + path + ": " + std::string(reason));
}

bool RunsAsRoot() { return geteuid() == 0; }

// ResolveDataFileLinks for `path` alone. Each link on the way is held to
// the owner of the file at the end, as the system checks each link it
// follows: a link of root's to one of another user's is no way round.
Error ResolveLinks(std::string_view operation, const std::string& path, std::string* target) {
  std::vector<uid_t> link_owners;
  std::string current = path;
  for (int hops = 0; hops < kMostLinksFollowed; ++hops) {
    struct stat status = {};
    if (lstat(current.c_str(), &status) != 0) {
      const int error_number = errno;
      *target = current;
      if (link_owners.empty() || !RunsAsRoot()) return Error();
      if (error_number == ENOENT || error_number == ENOTDIR) {
        return Refused(operation, path, kLinkToNothing);
      }
      return SystemFailure(operation, path, error_number);
    }
    if (!S_ISLNK(status.st_mode)) {
      *target = current;
      if (!RunsAsRoot()) return Error();
      for (const uid_t owner : link_owners) {
        if (owner != 0 && owner != status.st_uid) {
          return Refused(operation, path, kLinkOfAnotherOwner);
        }
      }
      return Error();
    }
    link_owners.push_back(status.st_uid);
    std::string link(static_cast<size_t>(status.st_size > 0 ? status.st_size : 4096) + 1, '\0');
    const ssize_t length = readlink(current.c_str(), link.data(), link.size());
    if (length < 0) return SystemFailure("readlink", current, errno);
    link.resize(static_cast<size_t>(length));
    current = link[0] == '/' ? link : DirectoryOf(current) + "/" + link;
  }
  return SystemFailure(operation, path, ELOOP);
}

}  // namespace

Error ResolveDataFileLinks(std::string_view operation, const std::string& path,
                           std::string* target) {
  if (RunsAsRoot()) {
    const std::string folder = DirectoryOf(path);
    std::string folder_target;
    if (Error error = ResolveLinks(operation, folder, &folder_target); !error.ok()) return error;
  }
  return ResolveLinks(operation, path, target);
}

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
