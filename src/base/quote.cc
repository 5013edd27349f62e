#include "base/quote.h"

#include <cstdint>

#include "base/printable.h"
#include "base/utf8.h"

namespace vy {
namespace {

void AppendHex(std::string& out, char marker, uint32_t value, int digits) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  out += '\\';
  out += marker;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += kHexDigits[(value >> shift) & 0xF];
}

// The escape for a character that does not show as itself.
void AppendEscaped(std::string& out, char32_t code_point) {
  switch (code_point) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\v':
      out += "\\v";
      return;
    default:
      break;
  }
  if (code_point < 0x20 || code_point == 0x7F) {
    AppendHex(out, 'x', code_point, 2);
  } else if (code_point < 0x10000) {
    AppendHex(out, 'u', code_point, 4);
  } else {
    AppendHex(out, 'U', code_point, 8);
  }
}

}  // namespace

std::string Quote(std::string_view text, char quote) {
  std::string out(1, quote);
  while (!text.empty()) {
    const DecodedCharacter decoded = DecodeUtf8(text);
    const char32_t code_point = decoded.code_point;
    if (!decoded.valid()) {
      // Each byte of a bad sequence on its own, so that none is lost.
      AppendHex(out, 'x', static_cast<uint8_t>(text[0]), 2);
    } else if (code_point == static_cast<unsigned char>(quote) || code_point == '\\') {
      out += '\\';
      out += static_cast<char>(code_point);
    } else if (IsPrintable(code_point)) {
      out.append(text.substr(0, decoded.length));
    } else {
      AppendEscaped(out, code_point);
    }
    text.remove_prefix(decoded.length);
  }
  out += quote;
  return out;
}

}  // namespace vy
