/*
 * Converts between UTF-8 and UTF-16. The two plain conversions call Windows twice, first to
 * measure and then to fill a string of that size; the third walks the units itself, because
 * Windows would replace an unpaired surrogate.
 */
#include "platform/wide_text_windows.h"

#include <windows.h>

#include "base/utf8.h"

namespace vy::platform {

std::wstring Widen(std::string_view text) {
  // Windows reports a length of zero as an error, so empty text returns early.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  // With an explicit size, no terminator is needed or counted, and embedded nulls are converted
  // like other characters.
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::string NarrowKeepingLoneSurrogates(std::wstring_view text) {
  const auto is_high = [](char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
  const auto is_low = [](char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
  std::string narrow;
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = static_cast<char16_t>(text[i]);
    if (is_high(unit) && i + 1 < text.size() && is_low(static_cast<char16_t>(text[i + 1]))) {
      const char32_t low = static_cast<char16_t>(text[++i]);
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The
      // increment above has already consumed the low half.
      AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), &narrow);
    } else if (is_high(unit) || is_low(unit)) {
      // The usual three-byte pattern, written out here: DC00 becomes ED B0 80.
      narrow.push_back(static_cast<char>(0xE0 | (unit >> 12)));
      narrow.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
      narrow.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
      AppendUtf8(unit, &narrow);
    }
  }
  return narrow;
}

}  // namespace vy::platform
