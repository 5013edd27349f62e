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

}  // namespace vy

#endif  // VY_BASE_QUOTE_H_
