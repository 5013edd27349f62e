#include "base/quote.h"

#include <cstddef>
#include <cstdint>

#include "base/printable.h"

namespace vy {
namespace {

struct Decoded {
  char32_t code_point;
  std::size_t length;  // 0 when the bytes at the start are not valid UTF-8
};

// Decodes the character at the start of `text`, refusing overlong forms,
// surrogates, code points above U+10FFFF and cut-off sequences, so that each
// byte of a bad sequence is escaped on its own.
Decoded DecodeUtf8(std::string_view text) {
  const auto byte = [&](std::size_t index) { return static_cast<uint8_t>(text[index]); };
  const uint8_t lead = byte(0);
  std::size_t length;
  char32_t code_point;
  char32_t smallest;
  if (lead < 0x80) return {lead, 1};
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    smallest = 0x10000;
  } else {
    return {0, 0};
  }
  if (text.size() < length) return {0, 0};
  for (std::size_t index = 1; index < length; ++index) {
    if ((byte(index) & 0xC0) != 0x80) return {0, 0};
    code_point = (code_point << 6) | (byte(index) & 0x3F);
  }
  if (code_point < smallest || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return {0, 0};
  }
  return {code_point, length};
}

void AppendHex(std::string& out, char marker, uint32_t value, int digits) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  out += '\\';
  out += marker;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += kHexDigits[(value >> shift) & 0xF];
}

}  // namespace

std::string Quote(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    const Decoded decoded = DecodeUtf8(text);
    if (decoded.length == 0) {
      AppendHex(out, 'x', static_cast<uint8_t>(text[0]), 2);
      text.remove_prefix(1);
      continue;
    }
    const char32_t code_point = decoded.code_point;
    if (code_point == '"' || code_point == '\\') {
      out += '\\';
      out += static_cast<char>(code_point);
    } else if (IsPrintable(code_point)) {
      out.append(text.substr(0, decoded.length));
    } else {
      switch (code_point) {
        case '\a':
          out += "\\a";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\v':
          out += "\\v";
          break;
        default:
          if (code_point < 0x20 || code_point == 0x7F) {
            AppendHex(out, 'x', code_point, 2);
          } else if (code_point < 0x10000) {
            AppendHex(out, 'u', code_point, 4);
          } else {
            AppendHex(out, 'U', code_point, 8);
          }
      }
    }
    text.remove_prefix(decoded.length);
  }
  out += '"';
  return out;
}

}  // namespace vy
