/*
 * Encodes the byte as a code point before quoting, so 0xE9 reaches Quote as two UTF-8 bytes.
 */
#include "json/syntax_error.h"

#include <string>

#include "base/quote.h"
#include "base/utf8.h"

namespace vy::json {

Error InvalidCharacter(unsigned char byte, std::string_view phrase) {
  std::string character;
  AppendUtf8(byte, &character);
  return Error::Failure("invalid character " + Quote(character, '\'') + " " + std::string(phrase));
}

}  // namespace vy::json
