#ifndef VY_BASE_QUOTE_H_
#define VY_BASE_QUOTE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace vy {

// A failure text shows at most this many bytes of a value it names, so
// that a value of any size (a number in a file, a word on the command
// line, a service's answer) makes a message of one short line.
inline constexpr size_t kMostShownBytes = 100;

// What follows the shown part of a value that was cut, outside any quotes
// around it, so that what stands between them is always the value's own.
inline constexpr std::string_view kCutMark = "...";

// The part of `text` a failure text shows: all of it when it holds at most
// kMostShownBytes bytes, else the longest start within that many that
// splits no UTF-8 sequence (a byte outside valid UTF-8 counts alone).
// Thread-safe.
std::string_view ShownPart(std::string_view text);

// `text` as a failure text shows a value between `open` and `close`, or
// bare when both are empty: ShownPart(text) between them, then kCutMark
// when that is not the whole of `text`. No byte is escaped. Thread-safe.
std::string Abridged(std::string_view text, std::string_view open = "",
                     std::string_view close = "");

// ShownPart(text) between two `quote` characters, then kCutMark when that
// is not all of it, safe to show on one line whatever bytes it holds:
// printable UTF-8 characters stand as they are; `quote` and '\' get a
// backslash; \a \b \f \n \r \t \v stand for their control characters;
// other bytes below 0x20, 0x7F and every byte that is not part of valid
// UTF-8 become \xNN; any other unprintable character becomes \uNNNN, or
// \UNNNNNNNN above U+FFFF. Hex digits are lower case. Thread-safe.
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
