#ifndef VY_PLATFORM_WIDE_TEXT_WINDOWS_H_
#define VY_PLATFORM_WIDE_TEXT_WINDOWS_H_

#include <string>
#include <string_view>

namespace vy::platform {

// Windows speaks UTF-16 and vy UTF-8. A byte that is no part of valid UTF-8
// becomes U+FFFD, and an unpaired surrogate the same on the way back.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

// As Narrow, but an unpaired surrogate becomes the three bytes that would
// encode it (ED A0 80 for U+D800), which are not valid UTF-8. Words of the
// command line go this way: a word that was not valid UTF-16 stays
// invalid, as a stray byte of a POSIX argument does, instead of turning
// into the U+FFFD that any other such word, or U+FFFD typed, also gives.
std::string NarrowKeepingLoneSurrogates(std::wstring_view text);

}  // namespace vy::platform

#endif  // VY_PLATFORM_WIDE_TEXT_WINDOWS_H_
