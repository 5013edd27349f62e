#include "store/data_files.h"

#include <gtest/gtest.h>

namespace vy::store {
namespace {

TEST(GetFileUrlTest, JoinsTheHomeDirectoryAsGivenWithForwardSlashes) {
  struct Case {
    const char* home;
    const char* kind;
    const char* expected;
  } cases[] = {
      {"/home/ada", "profile", "/home/ada/vy/profile.json"},
      {"/home/ada", "wallet", "/home/ada/vy/wallet.json"},
      {"C:\\Users\\Ada", "profile", "C:\\Users\\Ada/vy/profile.json"},
      {"C:\\Users\\Ada", "wallet", "C:\\Users\\Ada/vy/wallet.json"},
      {"/home/ada/", "wallet", "/home/ada//vy/wallet.json"},
      {" /odd home ", "profile", " /odd home /vy/profile.json"},
  };
  for (const Case& row : cases) {
    const DataFiles files(platform::SystemFileSystem(), row.home);
    std::string path;
    Error error = files.GetFileUrl(row.kind, &path);
    EXPECT_TRUE(error.ok()) << row.home << " " << row.kind << ": " << error.text();
    EXPECT_EQ(path, row.expected) << row.home << " " << row.kind;
  }
}

TEST(GetFileUrlTest, RefusesAnyOtherKindByItsExactText) {
  const DataFiles files(platform::SystemFileSystem(), "/home/ada");
  std::string path = "unchanged";
  EXPECT_EQ(files.GetFileUrl("Profile", &path).text(), "file Profile not found");
  EXPECT_EQ(files.GetFileUrl("", &path).text(), "file  not found");
  EXPECT_EQ(files.GetFileUrl("wallet.json", &path).text(), "file wallet.json not found");
  EXPECT_EQ(path, "unchanged");
}

}  // namespace
}  // namespace vy::store
