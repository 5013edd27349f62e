#ifndef VY_JSON_STRING_ESCAPE_H_
#define VY_JSON_STRING_ESCAPE_H_

#include <string>
#include <string_view>

namespace vy::json {

// Appends `text` as a JSON string literal, quotes included. Valid UTF-8
// stands as it is except for these escapes: \" \\ \n \r \t, \u00xx (lower
// case) for the other bytes below 0x20, \u003c \u003e \u0026 for < > &,
// \u2028 and \u2029, and \ufffd for each byte that is not part of a valid
// UTF-8 sequence. Thread-safe.
void AppendQuoted(std::string_view text, std::string* out);

// The text of a string literal's body (the bytes between its quotes), with
// every escape resolved. Surrogate pairs are joined; lone surrogates and
// bytes that are not valid UTF-8 become U+FFFD, one per byte.
// REQUIRES: `body` passed the syntax check as a string body. Thread-safe.
std::string Unquote(std::string_view body);

}  // namespace vy::json

#endif  // VY_JSON_STRING_ESCAPE_H_
