#ifndef VY_BASE_QUOTE_H_
#define VY_BASE_QUOTE_H_

#include <string>
#include <string_view>

namespace vy {

// `text` between two `quote` characters, safe to show on one line whatever
// bytes it holds: printable UTF-8 characters stand as they are; `quote` and
// '\' get a backslash; \a \b \f \n \r \t \v stand for their control
// characters; other bytes below 0x20, 0x7F and every byte that is not part
// of valid UTF-8 become \xNN; any other unprintable character becomes
// \uNNNN, or \UNNNNNNNN above U+FFFF. Hex digits are lower case.
// Thread-safe.
std::string Quote(std::string_view text, char quote = '"');

// `text` as it stands, but with its control characters made visible in the
// escapes above, so that text from outside the program (a web service's)
// cannot drive the terminal it is shown on: the C0 controls, DEL, the C1
// controls U+0080 to U+009F, and the bytes 0x80 to 0x9F outside valid
// UTF-8, which a terminal that reads 8-bit controls obeys as C1. Everything
// else stands as it is, a backslash included, so text without controls
// comes out unchanged. Thread-safe.
std::string WithVisibleControls(std::string_view text);

}  // namespace vy

#endif  // VY_BASE_QUOTE_H_
