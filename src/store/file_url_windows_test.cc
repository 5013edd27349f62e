#include "store/file_url.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/test_home.h"

namespace vy::store {
namespace {

// An empty %USERPROFILE% is set through the system alone, since the C
// library keeps no empty variables; vy reads the system's copy.
TEST(GetFileUrlTest, ReportsAMissingOrEmptyUserProfileBeforeLookingAtTheKind) {
  platform::TestHome restores_home;
  for (bool unset : {true, false}) {
    SetEnvironmentVariableW(L"USERPROFILE", unset ? nullptr : L"");
    for (const char* kind : {"profile", "wallet", "other"}) {
      std::string path;
      EXPECT_EQ(GetFileUrl(kind, &path).text(), "%userprofile% is not defined")
          << (unset ? "unset" : "empty") << " %USERPROFILE%, kind " << kind;
    }
  }
}

}  // namespace
}  // namespace vy::store
