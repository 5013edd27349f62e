/*
 * Turns values of any bytes into text fit for a message. Quote and WithVisibleControls walk their
 * input character by character through DecodeUtf8 and send what needs an escape to AppendHex or
 * AppendEscaped. ShownPart picks where a long value is cut; Abridged and Quote call it and add the
 * cut mark themselves, while WithVisibleControls cuts nothing.
 */
#include "base/quote.h"

#include <cstdint>

#include "base/printable.h"
#include "base/utf8.h"

namespace vy {
namespace {

void AppendHex(char marker, uint32_t value, int digits, std::string* out) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  out->push_back('\\');
  out->push_back(marker);
  // The highest digit goes first and leading zeros are kept: with two digits the shifts are 4 and
  // 0, so 1 gives 01.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out->push_back(kHexDigits[(value >> shift) & 0xF]);
  }
}

// The escape for a character that does not show as itself: C's own for the
// control characters that have one, else its number after \x, \u or \U.
void AppendEscaped(char32_t code_point, std::string* out) {
  static constexpr struct {
    char32_t code_point;
    const char* escape;
  } kNamedEscapes[] = {{'\a', "\\a"}, {'\b', "\\b"}, {'\f', "\\f"}, {'\n', "\\n"},
                       {'\r', "\\r"}, {'\t', "\\t"}, {'\v', "\\v"}};
  for (const auto& named : kNamedEscapes) {
    if (named.code_point == code_point) {
      out->append(named.escape);
      return;
    }
  }
  if (code_point < 0x20 || code_point == 0x7F) {
    AppendHex('x', code_point, 2, out);
  } else if (code_point < 0x10000) {
    AppendHex('u', code_point, 4, out);
  } else {
    AppendHex('U', code_point, 8, out);
  }
}

}  // namespace

std::string_view ShownPart(std::string_view text) {
  if (text.size() <= kMostShownBytes) return text;
  size_t kept = 0;
  while (kept < text.size()) {
    const size_t length = DecodeUtf8(text.substr(kept)).length;
    // Tested before adding: with 99 bytes kept, a two-byte character would make 101, so the cut
    // stays at 99. The text is longer than the limit here, so this break is what ends the loop.
    if (kept + length > kMostShownBytes) break;
    kept += length;
  }
  return text.substr(0, kept);
}

std::string Abridged(std::string_view text, std::string_view open, std::string_view close) {
  const std::string_view shown = ShownPart(text);
  std::string out;
  out.reserve(open.size() + shown.size() + close.size() + kCutMark.size());
  out.append(open).append(shown).append(close);
  if (shown.size() < text.size()) out.append(kCutMark);
  return out;
}

std::string Quote(std::string_view whole, char quote) {
  // Cut before escaping, so that no escape is split and the count is of
  // the value's own bytes.
  std::string_view text = ShownPart(whole);
  const bool cut = text.size() < whole.size();
  std::string out(1, quote);
  while (!text.empty()) {
    const DecodedCharacter decoded = DecodeUtf8(text);
    const char32_t code_point = decoded.code_point;
    if (!decoded.valid()) {
      // Each byte of a bad sequence on its own, so that none is lost.
      AppendHex('x', static_cast<uint8_t>(text[0]), 2, &out);
    } else if (code_point == static_cast<unsigned char>(quote) || code_point == '\\') {
      // Backslash and the usual quotes are printable, so this branch must come before the
      // IsPrintable one.
      out += '\\';
      out += static_cast<char>(code_point);
    } else if (IsPrintable(code_point)) {
      out.append(text.substr(0, decoded.length));
    } else {
      AppendEscaped(code_point, &out);
    }
    // A bad sequence is passed one byte at a time, so a lone E2 82 comes out as \xe2\x82.
    text.remove_prefix(decoded.length);
  }
  out += quote;
  if (cut) out.append(kCutMark);
  return out;
}

// The result is for display and cannot be turned back: a backslash and an n in the text look the
// same as an escaped newline.
std::string WithVisibleControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const DecodedCharacter decoded = DecodeUtf8(text);
    const char32_t code_point = decoded.code_point;
    const auto byte = static_cast<uint8_t>(text[0]);
    if (!decoded.valid()) {
      // A byte in this range inside a valid character, such as the 82 in E2 82 AC, does not get
      // here, since that character is decoded whole.
      if (byte >= 0x80 && byte <= 0x9F) {
        AppendHex('x', byte, 2, &out);
      } else {
        out += text[0];
      }
    } else if (code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F)) {
      AppendEscaped(code_point, &out);
    } else {
      out.append(text.substr(0, decoded.length));
    }
    text.remove_prefix(decoded.length);
  }
  return out;
}

}  // namespace vy
