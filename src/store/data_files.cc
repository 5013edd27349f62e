#include "store/data_files.h"

namespace vy::store {

DataFiles::DataFiles(platform::FileSystem* file_system, const std::string& home)
    : file_system_(file_system), home_(home), directory_(home + "/vy") {}

Error DataFiles::GetFileUrl(std::string_view file, std::string* path) const {
  if (file != "profile" && file != "wallet") {
    return Error::Failure("file " + std::string(file) + " not found");
  }
  *path = directory_ + "/" + std::string(file) + ".json";
  return Error();
}

}  // namespace vy::store
