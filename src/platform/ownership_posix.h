#ifndef VY_PLATFORM_OWNERSHIP_POSIX_H_
#define VY_PLATFORM_OWNERSHIP_POSIX_H_

// What a run as root owes the user whose home it runs in, as `sudo -E`
// runs it, keeping the user's HOME: what it creates there it hands to the
// owner of the folder it is made in, so that the user's own runs can go on
// using it.

#include <string>
#include <string_view>

#include "base/error.h"

namespace vy::platform {

// Gives the new file or folder open at `descriptor`, just made in
// `folder`, to the folder's owner and group when they are another user's.
// Only root can; for anyone else this is a no-op. Failures read "chown
// <path>: <reason>".
Error GiveToOwnerOfFolder(const std::string& folder, int descriptor, const std::string& path);

}  // namespace vy::platform

#endif  // VY_PLATFORM_OWNERSHIP_POSIX_H_
