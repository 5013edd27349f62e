#ifndef VY_TESTS_SUPPORT_DIRECTORY_LOCK_H_
#define VY_TESTS_SUPPORT_DIRECTORY_LOCK_H_

// The system's directory lock as the tests take it: held by a test that
// stands in for another run, or around a replacement, as every writer of
// a data file takes it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace vy::test_support {

// The lock on `directory`, which the test expects to get.
inline std::unique_ptr<platform::DirectoryLock> HoldLock(const std::string& directory) {
  std::unique_ptr<platform::DirectoryLock> lock;
  const Error error = platform::SystemFileSystem()->LockDirectory(directory, &lock);
  EXPECT_TRUE(error.ok()) << error.text();
  return lock;
}

// platform::ReplaceFile on the system's file system, under the lock of the
// file's folder; the lock's own failure, when it cannot be taken.
inline Error ReplaceUnderLock(const std::string& path, std::string_view contents, unsigned mode) {
  platform::FileSystem* file_system = platform::SystemFileSystem();
  std::unique_ptr<platform::DirectoryLock> lock;
  if (Error error = file_system->LockDirectory(platform::DirectoryOf(path), &lock); !error.ok()) {
    return error;
  }
  return platform::ReplaceFile(file_system, *lock, path, contents, mode);
}

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_DIRECTORY_LOCK_H_
