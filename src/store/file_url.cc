/*
 * Builds the data paths by plain concatenation onto the home directory, with GetFileUrl going
 * through GetDataDirectory, so separators in the home are kept as given.
 */
#include "store/file_url.h"

#include "platform/home.h"

namespace vy::store {

Error GetDataDirectory(std::string* directory) {
  std::string home;
  if (Error error = platform::GetHomeDirectory(&home); !error.ok()) return error;
  *directory = home + "/vy";
  return Error();
}

Error GetFileUrl(std::string_view file, std::string* path) {
  std::string directory;
  if (Error error = GetDataDirectory(&directory); !error.ok()) return error;
  if (file == "profile") {
    *path = directory + "/profile.json";
  } else if (file == "wallet") {
    *path = directory + "/wallet.json";
  } else {
    // `*path` is still as the caller left it.
    return Error::Failure("file " + std::string(file) + " not found");
  }
  return Error();
}

}  // namespace vy::store
