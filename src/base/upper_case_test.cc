#include "base/upper_case.h"

#include <gtest/gtest.h>

namespace vy {
namespace {

TEST(ToUpperTest, MapsEachLetterByTheSimpleUpperCaseMapping) {
  const struct {
    const char* text;
    const char* upper;
  } cases[] = {
      {"eur", "EUR"},
      {"Btc-2x", "BTC-2X"},
      {"", ""},
      {"\xC3\xA9th", "\xC3\x89TH"},              // é -> É
      {"\xC3\xBF", "\xC5\xB8"},                  // ÿ -> Ÿ, outside Latin-1
      {"\xC2\xB5", "\xCE\x9C"},                  // micro sign -> Greek capital mu
      {"\xC4\xB1", "I"},                         // dotless i
      {"\xC5\xBF", "S"},                         // long s
      {"\xC3\x9F", "\xC3\x9F"},                  // ß has no one-letter upper case
      {"\xC7\x86\xC7\x85", "\xC7\x84\xC7\x84"},  // dž and Dž -> DŽ
      {"\xCF\x82\xCF\x83", "\xCE\xA3\xCE\xA3"},  // final and medial sigma
      {"\xD0\xB1\xD1\x91", "\xD0\x91\xD0\x81"},  // Cyrillic бё
      {"\xE1\x83\x90", "\xE1\xB2\x90"},          // Georgian an -> Mtavruli
      {"\xE1\xBE\xB3", "\xE1\xBE\xBC"},          // ᾳ -> ᾼ, not the two-letter full form
      {"\xE1\xBE\x80", "\xE1\xBE\x88"},          // ᾀ -> ᾈ
      {"\xEF\xAC\x80", "\xEF\xAC\x80"},          // the ff ligature stays
      {"\xEA\xAD\xB0", "\xE1\x8E\xA0"},          // Cherokee small a
      {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},  // Deseret
      {"\xEF\xBD\x82tc", "\xEF\xBC\xA2TC"},      // fullwidth b
      {"a\xFF"
       "b\xC3",
       "A\xFF"
       "B\xC3"},                           // stray bytes stay as they are
      {"\xED\xA0\x80x", "\xED\xA0\x80X"},  // an encoded surrogate is not a letter
  };
  for (const auto& row : cases) {
    EXPECT_EQ(ToUpper(row.text), row.upper) << "text: " << row.text;
  }
}

}  // namespace
}  // namespace vy
