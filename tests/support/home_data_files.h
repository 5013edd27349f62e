#ifndef VY_TESTS_SUPPORT_HOME_DATA_FILES_H_
#define VY_TESTS_SUPPORT_HOME_DATA_FILES_H_

#include "platform/file_system.h"
#include "store/data_files.h"
#include "tests/support/temporary_home.h"

namespace vy::test_support {

// The data files of a test's home, as start-up makes them for a run there,
// on the real file system unless the test hands in its own.
inline store::DataFiles DataFilesIn(
    const TemporaryHome& home, platform::FileSystem* file_system = platform::SystemFileSystem()) {
  return store::DataFiles(file_system, home.path());
}

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_HOME_DATA_FILES_H_
