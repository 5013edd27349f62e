#ifndef VY_JSON_SYNTAX_ERROR_H_
#define VY_JSON_SYNTAX_ERROR_H_

#include <string_view>

#include "base/error.h"

namespace vy::json {

// "invalid character " + the byte in single quotes + " " + `phrase`. The
// byte shows as itself when printable (a byte of 0x80 or more as the
// Latin-1 character of that value, in UTF-8) and as an escape when it would
// not show: '\n', '\r', '\t', '\x01', '\x7f', '\x80', '\u00ad'; a single
// quote shows as '\''. Thread-safe.
Error InvalidCharacter(unsigned char byte, std::string_view phrase);

}  // namespace vy::json

#endif  // VY_JSON_SYNTAX_ERROR_H_
