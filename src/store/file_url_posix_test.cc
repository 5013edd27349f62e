/*
 * Checks on POSIX that a missing home is reported ahead of an unknown kind, with HOME unset and
 * then empty.
 */
#include "store/file_url.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/test_home.h"

namespace vy::store {
namespace {

TEST(GetFileUrlTest, ReportsAMissingOrEmptyHomeBeforeLookingAtTheKind) {
  platform::TestHome restores_home;
  for (bool unset : {true, false}) {
    if (unset) {
      unsetenv("HOME");
    } else {
      setenv("HOME", "", 1);
    }
    // "other" would give "file other not found" if the kind were looked at first.
    for (const char* kind : {"profile", "wallet", "other"}) {
      std::string path;
      EXPECT_EQ(GetFileUrl(kind, &path).text(), "$HOME is not defined")
          << (unset ? "unset" : "empty") << " HOME, kind " << kind;
    }
  }
}

}  // namespace
}  // namespace vy::store
