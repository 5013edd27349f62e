#include "json/syntax_error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vy::json {
namespace {

// How a byte is shown, worked out here without the quoting code: as the
// character of the same number in UTF-8, or as one kind of escape.
enum class Form { kItself, kHexByte, kUnicode, kNamed };

struct ByteRange {
  int first;
  int last;
  Form form;
  const char* named;  // the escape when `form` is kNamed
};

std::string Expected(int byte, const ByteRange& range) {
  char text[16];
  switch (range.form) {
    case Form::kItself:
      if (byte < 0x80) return {'\'', static_cast<char>(byte), '\''};
      return {'\'', static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F)),
              '\''};
    case Form::kHexByte:
      std::snprintf(text, sizeof text, "'\\x%02x'", byte);
      return text;
    case Form::kUnicode:
      std::snprintf(text, sizeof text, "'\\u%04x'", byte);
      return text;
    case Form::kNamed:
      return range.named;
  }
  return "";
}

TEST(InvalidCharacterTest, QuotesEveryByteAsAQuotedStringQuotesItsCharacter) {
  const ByteRange ranges[] = {
      {0x00, 0x06, Form::kHexByte, nullptr},
      {0x07, 0x07, Form::kNamed, R"('\a')"},
      {0x08, 0x08, Form::kNamed, R"('\b')"},
      {0x09, 0x09, Form::kNamed, R"('\t')"},
      {0x0A, 0x0A, Form::kNamed, R"('\n')"},
      {0x0B, 0x0B, Form::kNamed, R"('\v')"},
      {0x0C, 0x0C, Form::kNamed, R"('\f')"},
      {0x0D, 0x0D, Form::kNamed, R"('\r')"},
      {0x0E, 0x1F, Form::kHexByte, nullptr},
      {0x20, 0x26, Form::kItself, nullptr},  // the space shows as itself
      {0x27, 0x27, Form::kNamed, R"('\'')"},
      {0x28, 0x5B, Form::kItself, nullptr},  // the double quote needs no backslash here
      {0x5C, 0x5C, Form::kNamed, R"('\\')"},
      {0x5D, 0x7E, Form::kItself, nullptr},
      {0x7F, 0x7F, Form::kHexByte, nullptr},
      {0x80, 0x9F, Form::kUnicode, nullptr},  // C1 controls: the character, not the byte
      {0xA0, 0xA0, Form::kUnicode, nullptr},  // no-break space
      {0xA1, 0xAC, Form::kItself, nullptr},
      {0xAD, 0xAD, Form::kUnicode, nullptr},  // soft hyphen
      {0xAE, 0xFF, Form::kItself, nullptr},   // 0xEF, a byte-order mark's first, is 'ï'
  };
  int next = 0;
  for (const ByteRange& range : ranges) {
    ASSERT_EQ(range.first, next) << "the table leaves out or repeats a byte";
    for (int byte = range.first; byte <= range.last; ++byte) {
      EXPECT_EQ(InvalidCharacter(static_cast<unsigned char>(byte), "in string literal").text(),
                "invalid character " + Expected(byte, range) + " in string literal")
          << "byte 0x" << std::hex << byte;
    }
    next = range.last + 1;
  }
  EXPECT_EQ(next, 256);
}

}  // namespace
}  // namespace vy::json
