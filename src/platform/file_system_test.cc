#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <string>

namespace vy::platform {
namespace {

TEST(DirectoryOfTest, KeepsEverythingBeforeTheLastSlash) {
  struct Case {
    std::string path;
    std::string directory;
  };
  const Case cases[] = {
      {"/home/ada/vy/wallet.json", "/home/ada/vy"},
      {"vy/wallet.json", "vy"},
      {"C:\\Users\\Ada/vy/profile.json", "C:\\Users\\Ada/vy"},  // only "/" separates
      {"/wallet.json", "/"},
      {"wallet.json", "."},
      {"", "."},
      {"vy/", "vy"},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(DirectoryOf(row.path), row.directory) << "path: " << row.path;
  }
}

}  // namespace
}  // namespace vy::platform
