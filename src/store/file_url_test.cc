/*
 * Checks the computed paths and both refusals on whichever system the tests are built for, taking
 * the home variable's name and the missing-home message from kSystem. Homes of either system's
 * style are used everywhere, since the code under test only joins strings.
 */
#include "store/file_url.h"

#include <gtest/gtest.h>

#include "tests/support/environment.h"
#include "tests/support/target_system.h"
#include "tests/support/temporary_home.h"

namespace vy::store {
namespace {

using namespace test_support;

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
  // The home is not normalized: "/home/ada/" yields a double slash, and the spaces around " /odd
  // home " survive.
  for (const Case& row : cases) {
    const ScopedEnvironment home(kSystem.home_variable, row.home);
    std::string path;
    Error error = GetFileUrl(row.kind, &path);
    EXPECT_TRUE(error.ok()) << row.home << " " << row.kind << ": " << error.text();
    EXPECT_EQ(path, row.expected) << row.home << " " << row.kind;
  }
}

TEST(GetFileUrlTest, RefusesAnyOtherKindByItsExactText) {
  TemporaryHome home;
  // Preset so that the last check can show that a refusal leaves the output alone.
  std::string path = "unchanged";
  EXPECT_EQ(GetFileUrl("Profile", &path).text(), "file Profile not found");
  // The empty kind leaves two spaces between "file" and "not".
  EXPECT_EQ(GetFileUrl("", &path).text(), "file  not found");
  EXPECT_EQ(GetFileUrl("wallet.json", &path).text(), "file wallet.json not found");
  EXPECT_EQ(path, "unchanged");
}

// Windows keeps an empty variable in the system's copy alone, which is
// where vy reads the home.
TEST(GetFileUrlTest, ReportsAMissingOrEmptyHomeBeforeLookingAtTheKind) {
  // Null stands for an unset variable; the cast gives both list elements one type, without which
  // the loop would not compile.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    const ScopedEnvironment home(kSystem.home_variable, value);
    for (const char* kind : {"profile", "wallet", "other"}) {
      std::string path;
      EXPECT_EQ(GetFileUrl(kind, &path).text(), kSystem.missing_home_message)
          << (value == nullptr ? "unset " : "empty ") << kSystem.home_variable << ", kind " << kind;
    }
  }
}

}  // namespace
}  // namespace vy::store
