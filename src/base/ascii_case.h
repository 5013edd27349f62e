#ifndef VY_BASE_ASCII_CASE_H_
#define VY_BASE_ASCII_CASE_H_

#include <string>
#include <string_view>

namespace vy {

// Letter case of ASCII alone, for the words of protocols and of the number
// grammar, where a letter beyond ASCII must never pass for one within it
// ("İnf" is not "inf"). Every other byte stays as it is. Thread-safe.

char ToLowerAscii(char c);

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

// `text` with its first letter in lower case, as a reason reads after a
// colon: "No such file" becomes "no such file".
std::string WithLowerCaseStart(std::string text);

}  // namespace vy

#endif  // VY_BASE_ASCII_CASE_H_
