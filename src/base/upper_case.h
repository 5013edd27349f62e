#ifndef VY_BASE_UPPER_CASE_H_
#define VY_BASE_UPPER_CASE_H_

#include <string>
#include <string_view>

namespace vy {

// Upper-cases UTF-8 text letter by letter by the Unicode simple upper-case
// mapping (one code point to one code point: "eur" -> "EUR", "ß" stays).
// Bytes that are not valid UTF-8 are kept as they are. Thread-safe.
std::string ToUpper(std::string_view text);

}  // namespace vy

#endif  // VY_BASE_UPPER_CASE_H_
