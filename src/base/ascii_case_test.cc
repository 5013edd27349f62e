#include "base/ascii_case.h"

#include <gtest/gtest.h>

namespace vy {
namespace {

TEST(AsciiCaseTest, MatchesAsciiLettersInEitherCaseAndNothingBeyondThem) {
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"INF", "inf", true},
      {"NaN", "nan", true},
      {"inf", "inf", true},
      {"in", "inf", false},
      // The dotted capital I and the dotless small i are not ASCII.
      {"\xC4\xB0nf", "inf", false},
      {"\xC4\xB1nf", "inf", false},
      // "@" and "[" stand either side of the capitals, "`" and "{" of the
      // small letters.
      {"@[", "`{", false},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(EqualsIgnoringAsciiCase(row.a, row.b), row.equal) << row.a << " " << row.b;
  }
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("HTTPS://h/", "https://"));
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("Location: /x", "location:"));
  EXPECT_FALSE(StartsWithIgnoringAsciiCase("http", "https://"));
}

TEST(AsciiCaseTest, LowersOnlyTheFirstLetterOfAReason) {
  EXPECT_EQ(WithLowerCaseStart("No such file or directory"), "no such file or directory");
  EXPECT_EQ(WithLowerCaseStart("already lower"), "already lower");
  EXPECT_EQ(WithLowerCaseStart("\xC3\x89"
                               "chec"),
            "\xC3\x89"
            "chec");
  EXPECT_EQ(WithLowerCaseStart(""), "");
}

}  // namespace
}  // namespace vy
