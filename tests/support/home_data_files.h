#ifndef VY_TESTS_SUPPORT_HOME_DATA_FILES_H_
#define VY_TESTS_SUPPORT_HOME_DATA_FILES_H_

#include "platform/file_system.h"
#include "store/data_files.h"
#include "store/profile.h"
#include "tests/support/temporary_home.h"

namespace vy::test_support {

// The data files of a test's home, as start-up makes them for a run there,
// on the real file system unless the test hands in its own.
inline store::DataFiles DataFilesIn(
    const TemporaryHome& home, platform::FileSystem* file_system = platform::SystemFileSystem()) {
  return store::DataFiles(file_system, home.path());
}

// The profile the command tests start from: Ada, token "t0ken", GBP, kept
// at its path in `home`. Not yet saved.
inline store::Profile AdasProfile(const TemporaryHome& home) {
  store::Profile profile;
  profile.Name = "Ada";
  profile.Token = "t0ken";
  profile.BaseCurrency = "GBP";
  profile.FileUrl = home.ProfilePath();
  return profile;
}

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_HOME_DATA_FILES_H_
