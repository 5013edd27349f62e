#include "store/file_url.h"

#include <cstdlib>

namespace vy::store {

Error GetHomeDirectory(std::string* home) {
  const char* value = std::getenv("HOME");
  if (value == nullptr || *value == '\0') return Error::Failure("$HOME is not defined");
  *home = value;
  return Error();
}

Error GetDataDirectory(std::string* directory) {
  std::string home;
  if (Error error = GetHomeDirectory(&home); !error.ok()) return error;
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
    return Error::Failure("file " + std::string(file) + " not found");
  }
  return Error();
}

}  // namespace vy::store
