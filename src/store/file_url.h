#ifndef VY_STORE_FILE_URL_H_
#define VY_STORE_FILE_URL_H_

#include <string>
#include <string_view>

#include "base/error.h"

namespace vy::store {

// The data directory: the home directory (platform/home.h) followed by
// "/vy". Fails as the home directory's lookup does.
Error GetDataDirectory(std::string* directory);

// The path of a data file by its kind, "profile" or "wallet" (compared byte
// for byte): "<home>/vy/profile.json" or "<home>/vy/wallet.json". The home
// directory is checked first, so a missing home wins over an unknown kind
// ("file <kind> not found"). Touches no file.
Error GetFileUrl(std::string_view file, std::string* path);

}  // namespace vy::store

#endif  // VY_STORE_FILE_URL_H_
