#include "store/file_url.h"

#include <gtest/gtest.h>

#include "platform/test_home.h"

namespace vy::store {
namespace {

TEST(GetFileUrlTest, JoinsTheHomeDirectoryAsGivenWithForwardSlashes) {
  platform::TestHome restores_home;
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
    platform::SetTestEnvironmentValue(platform::kHomeVariable, row.home);
    std::string path;
    Error error = GetFileUrl(row.kind, &path);
    EXPECT_TRUE(error.ok()) << row.home << " " << row.kind << ": " << error.text();
    EXPECT_EQ(path, row.expected) << row.home << " " << row.kind;
  }
}

TEST(GetFileUrlTest, RefusesAnyOtherKindByItsExactText) {
  platform::TestHome home;
  std::string path = "unchanged";
  EXPECT_EQ(GetFileUrl("Profile", &path).text(), "file Profile not found");
  EXPECT_EQ(GetFileUrl("", &path).text(), "file  not found");
  EXPECT_EQ(GetFileUrl("wallet.json", &path).text(), "file wallet.json not found");
  EXPECT_EQ(path, "unchanged");
}

}  // namespace
}  // namespace vy::store
