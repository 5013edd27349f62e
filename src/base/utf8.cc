/*
 * Decodes, validates and encodes UTF-8 by hand. DecodeUtf8 holds the rules for what is valid, and
 * IsValidUtf8 just runs it over the text until the first bad byte. AppendUtf8 is the reverse step
 * and replaces values that have no encoding.
 */
#include "base/utf8.h"

namespace vy {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

DecodedCharacter DecodeUtf8(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  const DecodedCharacter invalid{kReplacementCharacter, 1};
  size_t length;
  char32_t code_point;
  // The second byte's allowed range is narrower after some lead bytes:
  // that is what rules out overlong forms, surrogates and values past
  // U+10FFFF without decoding first.
  unsigned char second_low = 0x80, second_high = 0xBF;
  // C0 and C1 are left out because they could only encode values below 0x80, which fit in one
  // byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    // E0 followed by less than A0 would give a value below 0x800, and ED followed by more than 9F
    // a surrogate.
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    // F0 needs 90 or more to reach 0x10000; F4 followed by 90 would already be 0x110000.
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return invalid;
  }
  // Must come before the reads below, which would otherwise run past the end of the text.
  if (text.size() < length) return invalid;
  if (byte(1) < second_low || byte(1) > second_high) return invalid;
  for (size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(i))) return invalid;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  return {code_point, length};
}

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const DecodedCharacter decoded = DecodeUtf8(text);
    if (!decoded.valid()) return false;
    text.remove_prefix(decoded.length);
  }
  return true;
}

void AppendUtf8(char32_t code_point, std::string* out) {
  if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF) {
    code_point = kReplacementCharacter;
  }
  if (code_point < 0x80) {
    out->push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    // For 0xA3 the top bits give C2 and the low six give A3.
    out->push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

}  // namespace vy
