#ifndef VY_BASE_UTF8_H_
#define VY_BASE_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace vy {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One character taken from the front of a byte string.
struct DecodedCharacter {
  char32_t code_point;  // kReplacementCharacter when the bytes are not valid
  size_t length;        // bytes consumed: 1 to 4, and 1 for an invalid byte

  // False for a byte that is not part of a valid sequence. U+FFFD written
  // out in the text is valid: it takes three bytes.
  bool valid() const { return code_point != kReplacementCharacter || length != 1; }
};

// Decodes the UTF-8 sequence at the front of `text`. Overlong forms,
// encoded surrogates (ED A0..BF), code points above U+10FFFF and cut-off
// sequences are invalid, and then only the first byte is consumed, so that
// every byte that is not part of a valid sequence counts once.
// REQUIRES: !text.empty(). Thread-safe.
DecodedCharacter DecodeUtf8(std::string_view text);

// Whether every byte of `text` belongs to a valid sequence, by the rules of
// DecodeUtf8. The empty text is valid. Thread-safe.
bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 encoding of `code_point`; a surrogate or a value above
// U+10FFFF is appended as U+FFFD.
void AppendUtf8(char32_t code_point, std::string* out);

}  // namespace vy

#endif  // VY_BASE_UTF8_H_
