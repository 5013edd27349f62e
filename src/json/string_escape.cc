/*
 * Writes text as JSON string literals and resolves literal bodies back into text. Both directions
 * walk the input once, handling ASCII bytes directly and passing the others to DecodeUtf8.
 * AppendQuoted copies unescaped bytes in runs, flushing the pending run just before each escape,
 * while Unquote appends piece by piece and joins surrogate pairs written as two escapes.
 */
#include "json/string_escape.h"

#include "base/utf8.h"

namespace vy::json {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Writes exactly four digits, so the code point must not exceed 0xFFFF; callers pass ASCII bytes,
// U+FFFD, U+2028 or U+2029. For 0x1B the digits are 001b.
void AppendUnicodeEscape(char32_t code_point, std::string* out) {
  out->append("\\u");
  for (int shift = 12; shift >= 0; shift -= 4)
    out->push_back(kHexDigits[(code_point >> shift) & 0xF]);
}

// Whether an ASCII byte is written as an escape rather than as itself.
bool NeedsEscape(unsigned char byte) {
  return byte < 0x20 || byte == '"' || byte == '\\' || byte == '<' || byte == '>' || byte == '&';
}

void AppendAsciiEscape(unsigned char byte, std::string* out) {
  switch (byte) {
    case '"':
      out->append("\\\"");
      return;
    case '\\':
      out->append("\\\\");
      return;
    case '\n':
      out->append("\\n");
      return;
    case '\r':
      out->append("\\r");
      return;
    case '\t':
      out->append("\\t");
      return;
    default:
      AppendUnicodeEscape(byte, out);
      return;
  }
}

// Whatever is neither 0-9 nor a-f is taken as A-F, so the input must already be known to be hex.
// 00e9 gives 0xE, then 0xE9.
char32_t HexValue(std::string_view four_digits) {
  char32_t value = 0;
  for (char c : four_digits) {
    value <<= 4;
    if (c >= '0' && c <= '9') {
      value |= c - '0';
    } else if (c >= 'a' && c <= 'f') {
      value |= c - 'a' + 10;
    } else {
      value |= c - 'A' + 10;
    }
  }
  return value;
}

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

void AppendQuoted(std::string_view text, std::string* out) {
  out->push_back('"');
  size_t copied = 0;  // bytes of `text` already in `out`
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (NeedsEscape(byte)) {
        out->append(text.substr(copied, i - copied));
        AppendAsciiEscape(byte, out);
        copied = i + 1;
      }
      ++i;
      continue;
    }
    // U+FFFD written out in the text takes three bytes, so a replacement character of length 1
    // marks an invalid byte.
    const DecodedCharacter decoded = DecodeUtf8(text.substr(i));
    // U+2028 and U+2029 end lines in some script languages, so a file
    // pasted into one stays intact only with them escaped.
    const bool invalid = decoded.code_point == kReplacementCharacter && decoded.length == 1;
    if (invalid || decoded.code_point == 0x2028 || decoded.code_point == 0x2029) {
      out->append(text.substr(copied, i - copied));
      AppendUnicodeEscape(decoded.code_point, out);
      copied = i + decoded.length;
    }
    i += decoded.length;
  }
  out->append(text.substr(copied));
  out->push_back('"');
}

std::string Unquote(std::string_view body) {
  std::string text;
  text.reserve(body.size());
  size_t i = 0;
  while (i < body.size()) {
    const unsigned char byte = static_cast<unsigned char>(body[i]);
    if (byte >= 0x80) {
      const DecodedCharacter decoded = DecodeUtf8(body.substr(i));
      // A valid character outside ASCII takes at least two bytes, so length 1 means this byte is
      // invalid.
      if (decoded.length == 1) {
        AppendUtf8(kReplacementCharacter, &text);
      } else {
        text.append(body.substr(i, decoded.length));
      }
      i += decoded.length;
      continue;
    }
    if (byte != '\\') {
      text.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    // A checked body cannot end in a lone backslash, so the next byte exists.
    const char escape = body[i + 1];
    i += 2;
    switch (escape) {
      case 'b':
        text.push_back('\b');
        continue;
      case 'f':
        text.push_back('\f');
        continue;
      case 'n':
        text.push_back('\n');
        continue;
      case 'r':
        text.push_back('\r');
        continue;
      case 't':
        text.push_back('\t');
        continue;
      case 'u':
        break;
      default:
        text.push_back(escape);
        continue;  // " \ /
    }
    char32_t code_point = HexValue(body.substr(i, 4));
    i += 4;
    if (IsHighSurrogate(code_point) && body.substr(i, 2) == "\\u") {
      const char32_t low = HexValue(body.substr(i + 2, 4));
      if (IsLowSurrogate(low)) {
        code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
        i += 6;
      }
    }
    // A surrogate still standing here had no partner; AppendUtf8 writes
    // U+FFFD for it.
    AppendUtf8(code_point, &text);
  }
  return text;
}

}  // namespace vy::json
