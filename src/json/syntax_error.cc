#include "json/syntax_error.h"

#include <cstdio>
#include <string>

#include "base/utf8.h"

namespace vy::json {
namespace {

// The byte as a reader would want to see it in a message: everything that
// would not show, or would show as something else, becomes an escape.
std::string QuoteByte(unsigned char c) {
  switch (c) {
    case '\'':
      return "'\\''";
    case '\n':
      return "'\\n'";
    case '\r':
      return "'\\r'";
    case '\t':
      return "'\\t'";
    default:
      break;
  }
  char escape[16];
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
    std::snprintf(escape, sizeof escape, "'\\x%02x'", c);
    return escape;
  }
  if (c == 0xA0 || c == 0xAD) {  // no-break space and soft hyphen do not show
    std::snprintf(escape, sizeof escape, "'\\u%04x'", c);
    return escape;
  }
  std::string quoted = "'";
  AppendUtf8(c, &quoted);
  quoted.push_back('\'');
  return quoted;
}

}  // namespace

Error InvalidCharacter(unsigned char byte, std::string_view phrase) {
  return Error::Failure("invalid character " + QuoteByte(byte) + " " + std::string(phrase));
}

}  // namespace vy::json
