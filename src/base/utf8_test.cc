/*
 * Checks the decoder, the validator and the encoder at the limits of each sequence length. The
 * decoder rows pair the smallest or largest valid value with the nearest byte sequence that must
 * be refused, and the encoder is checked on one string built from several code points.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace vy {
namespace {

TEST(DecodeUtf8Test, ReadsValidSequencesAndOneByteOfAnInvalidOne) {
  struct Row {
    std::string bytes;
    char32_t code_point;
    size_t length;
  };
  // ED 9F BF is the last value before the surrogates and EE 80 80 the first after them. In the
  // last row only C3 is consumed, so the parenthesis is left for the next call.
  const Row rows[] = {
      {"A", 'A', 1},
      {"\xC2\x80", 0x80, 2},
      {"\xDF\xBF", 0x7FF, 2},
      {"\xE0\xA0\x80", 0x800, 3},
      {"\xED\x9F\xBF", 0xD7FF, 3},
      {"\xEE\x80\x80", 0xE000, 3},
      {"\xF0\x90\x80\x80", 0x10000, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\xC1\xBF", kReplacementCharacter, 1},
      {"\xE0\x9F\xBF", kReplacementCharacter, 1},
      {"\xED\xA0\x80", kReplacementCharacter, 1},
      {"\xF0\x8F\xBF\xBF", kReplacementCharacter, 1},
      {"\xF4\x90\x80\x80", kReplacementCharacter, 1},
      {"\xF5\x80\x80\x80", kReplacementCharacter, 1},
      {"\x80", kReplacementCharacter, 1},
      {"\xC3", kReplacementCharacter, 1},
      {"\xC3(", kReplacementCharacter, 1},
  };
  for (const Row& row : rows) {
    const DecodedCharacter decoded = DecodeUtf8(row.bytes);
    EXPECT_EQ(decoded.code_point, row.code_point) << "bytes: " << row.bytes;
    EXPECT_EQ(decoded.length, row.length) << "bytes: " << row.bytes;
  }
}

TEST(IsValidUtf8Test, RefusesTextWithAnyByteOutsideAValidSequence) {
  struct Row {
    std::string text;
    bool valid;
  };
  // Some bad rows begin with good letters, so the check has to go on past the first character.
  const Row rows[] = {
      {"", true},
      {"BTC", true},
      {"\xC3\x89TH", true},
      {"\xEF\xBF\xBD", true},  // U+FFFD itself, written out
      {"\xF0\x9F\x98\x80", true},
      {"\xFF\xFE", false},
      {"BT\xC3", false},  // cut off at the end
      {"\xC3(", false},
      {"\xED\xA0\x80", false},  // an encoded surrogate
      {"\xC0\x80", false},      // an overlong NUL
      {"BTC\x80", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(IsValidUtf8(row.text), row.valid) << "bytes: " << row.text;
  }
}

TEST(AppendUtf8Test, WritesEachLengthAndReplacesSurrogates) {
  std::string out;
  // One code point for each length from one to four bytes, then two that cannot be encoded.
  for (char32_t c : {char32_t{0x24}, char32_t{0xA3}, char32_t{0x20AC}, char32_t{0x1F600},
                     char32_t{0xD800}, char32_t{0x110000}}) {
    AppendUtf8(c, &out);
  }
  // The two values without an encoding each end up as EF BF BD.
  EXPECT_EQ(out, "$\xC2\xA3\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vy
