#ifndef VY_BASE_UTF8_H_
#define VY_BASE_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace vy::utf8 {

// Decodes the UTF-8 sequence at the front of `text`. Returns its length in
// bytes, or 0 when the first byte does not begin a valid sequence (stray
// continuation bytes, overlong forms, surrogates, code points past
// U+10FFFF, cut-short sequences).
size_t DecodeOne(std::string_view text, char32_t* code_point);

// Appends the UTF-8 form of a code point up to U+10FFFF.
void Append(char32_t code_point, std::string* text);

}  // namespace vy::utf8

#endif  // VY_BASE_UTF8_H_
