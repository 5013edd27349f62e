/*
 * Checks GetHomeDirectory against values of USERPROFILE that each test sets in its own process and
 * puts back afterwards.
 */
#include "platform/home.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace vy::platform {
namespace {

// Sets USERPROFILE (or, given null, unsets it) for the test's lifetime.
class UserProfile {
 public:
  explicit UserProfile(const wchar_t* value) {
    // 32768 characters is the longest a variable can be with its terminator, so a length below
    // that means the value was copied whole.
    wchar_t saved[32768];
    const DWORD length = GetEnvironmentVariableW(L"USERPROFILE", saved, 32768);
    had_ = length > 0 && length < 32768;
    if (had_) saved_ = saved;
    SetEnvironmentVariableW(L"USERPROFILE", value);
  }
  ~UserProfile() { SetEnvironmentVariableW(L"USERPROFILE", had_ ? saved_.c_str() : nullptr); }

 private:
  bool had_ = false;
  std::wstring saved_;
};

TEST(HomeTest, IsUserProfileExactlyAsItStandsInUtf8) {
  struct Case {
    const wchar_t* value;
    std::string home;
  };
  // The trailing backslash and the outer spaces must survive, since nothing is trimmed. One
  // literal is split before "berg" because \x would take the hex digits b and e as well.
  const Case cases[] = {
      {L"C:\\Users\\Ada", "C:\\Users\\Ada"},
      {L"C:\\Users\\\u00c5sa \u00d6berg",
       "C:\\Users\\\xc3\x85sa \xc3\x96"
       "berg"},
      {L"C:\\Users\\\u674e\u96f7\\", "C:\\Users\\\xe6\x9d\x8e\xe9\x9b\xb7\\"},
      {L" D:\\home ", " D:\\home "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home);
    UserProfile profile(c.value);
    std::string home;
    ASSERT_TRUE(GetHomeDirectory(&home).ok());
    EXPECT_EQ(home, c.home);
  }
}

// A failed lookup must also leave the output string alone.
TEST(HomeTest, AMissingOrEmptyUserProfileIsNamedTheWindowsWay) {
  for (const wchar_t* value : {static_cast<const wchar_t*>(nullptr), L""}) {
    UserProfile profile(value);
    std::string home = "untouched";
    EXPECT_EQ(GetHomeDirectory(&home).text(), "%userprofile% is not defined");
    EXPECT_EQ(home, "untouched");
  }
}

}  // namespace
}  // namespace vy::platform
