#include "base/nearest_double.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace vy {
namespace {

// Where a number's first significant digit stands, as a power of ten (of
// two for the hex form): positive for a magnitude far above one, negative
// far below. Only the sign matters, and only for a number that is out of
// range one way or the other, so exponents beyond any double saturate
// rather than overflow. `digits` has no sign.
int64_t RoughMagnitude(std::string_view digits, bool hex) {
  const size_t marker = digits.find_first_of(hex ? "pP" : "eE");
  const std::string_view mantissa = digits.substr(0, marker);
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string_view::npos) return 0;  // zero is never out of range
  int64_t position = first < point ? static_cast<int64_t>(point - first)
                                   : -static_cast<int64_t>(first - point - 1);
  if (hex) position *= 4;
  int64_t exponent = 0;
  if (marker != std::string_view::npos) {
    std::string_view rest = digits.substr(marker + 1);
    const bool negative = !rest.empty() && rest[0] == '-';
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) rest.remove_prefix(1);
    for (char c : rest) exponent = std::min<int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
    if (negative) exponent = -exponent;
  }
  return position + exponent;
}

}  // namespace

NumberReading ReadNearestDouble(std::string_view text, std::chars_format format, double* value) {
  double result = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result, format);
  if (end != text.data() + text.size()) return NumberReading::kNotANumber;
  if (error == std::errc::result_out_of_range) {
    // The same error stands for overflow and underflow; only overflow is
    // out of range, while underflow rounds to zero as any reading rounds.
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    if (RoughMagnitude(text, format == std::chars_format::hex) > 0) {
      return NumberReading::kOutOfRange;
    }
    result = negative ? -0.0 : 0.0;
  } else if (error != std::errc()) {
    return NumberReading::kNotANumber;
  }
  *value = result;
  return NumberReading::kRead;
}

}  // namespace vy
