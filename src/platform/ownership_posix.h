#ifndef VY_PLATFORM_OWNERSHIP_POSIX_H_
#define VY_PLATFORM_OWNERSHIP_POSIX_H_

// What a run as root owes the user whose home it runs in, as `sudo -E`
// runs it, keeping the user's HOME: what it creates there it hands to the
// owner of the folder it is made in, so that the user's own runs can go on
// using it; and it follows no link there that another user could have
// planted to point its reads and writes at a file of their choosing.
// Anyone else is kept in bounds by the permissions themselves.

#include <string>
#include <string_view>

#include "base/error.h"

namespace vy::platform {

// Follows the symbolic links from the data file at `path` to `*target`,
// the path past every link (`path` itself when it is none, or when it does
// not exist yet), without opening anything. As root, it refuses the links
// of the file, and those of its folder, named by the folder, with
// "<operation> <path>: " and one of the reasons below, unless each of them
// is root's or belongs to the owner of the file at their end, as Linux
// rules for links in shared folders (fs.protected_symlinks); and it
// refuses links to a path that does not exist, through which root would
// create a file of the link owner's choosing.
Error ResolveDataFileLinks(std::string_view operation, const std::string& path,
                           std::string* target);

// The reasons of those refusals.
inline constexpr std::string_view kLinkOfAnotherOwner =
    "a link owned by neither root nor its target's owner, which root does not follow";
inline constexpr std::string_view kLinkToNothing =
    "a link whose target does not exist, which root does not follow";

// Gives the new file or folder open at `descriptor`, just made in
// `folder`, to the folder's owner and group when they are another user's.
// Only root can; for anyone else this is a no-op. Failures read "chown
// <path>: <reason>".
Error GiveToOwnerOfFolder(const std::string& folder, int descriptor, const std::string& path);

}  // namespace vy::platform

#endif  // VY_PLATFORM_OWNERSHIP_POSIX_H_
