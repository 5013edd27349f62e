#ifndef VY_STORE_DATA_FILES_H_
#define VY_STORE_DATA_FILES_H_

#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/file_system.h"

namespace vy::store {

// Where the data files live and the file system that holds them. Start-up
// makes the one of the run from the home directory and hands it to
// everything that loads or saves; tests hand in a home of their own and a
// file system that fails or loses what they choose. Paths join the home
// as given with "/", which Windows takes too. Cheap to copy.
class DataFiles {
 public:
  // The data files in "<home>/vy", on `file_system`, which must outlive
  // every copy.
  DataFiles(platform::FileSystem* file_system, const std::string& home);

  platform::FileSystem* file_system() const { return file_system_; }
  // "<home>/vy".
  const std::string& directory() const { return directory_; }
  // The home it is in, where a first run creates the data directory.
  const std::string& home() const { return home_; }

  // The path of a data file by its kind, "profile" or "wallet" (compared
  // byte for byte): "<home>/vy/profile.json" or "<home>/vy/wallet.json";
  // any other kind fails with "file <kind> not found". Touches no file.
  Error GetFileUrl(std::string_view file, std::string* path) const;

 private:
  platform::FileSystem* file_system_;
  std::string home_;
  std::string directory_;
};

}  // namespace vy::store

#endif  // VY_STORE_DATA_FILES_H_
