#ifndef VY_JSON_SYNTAX_ERROR_H_
#define VY_JSON_SYNTAX_ERROR_H_

#include <string_view>

#include "base/error.h"

namespace vy::json {

// "invalid character " + the byte in single quotes + " " + `phrase`. The
// byte stands for the character of the same number (so 0xEF shows as 'ï')
// and is quoted as every other text in a message is (see Quote), between
// single quotes: '\n', '\a', '\x00', '\u0080', '\\', '\''. Thread-safe.
Error InvalidCharacter(unsigned char byte, std::string_view phrase);

}  // namespace vy::json

#endif  // VY_JSON_SYNTAX_ERROR_H_
