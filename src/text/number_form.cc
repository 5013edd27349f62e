#include "text/number_form.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/shortest_decimal.h"

namespace vy::text {
namespace {

// The words for values that have no digits; empty for a finite value.
const char* NonFiniteWord(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  return nullptr;
}

}  // namespace

std::string FormatDefault(double value) {
  if (const char* word = NonFiniteWord(value)) return word;
  const ShortestDecimal decimal = ToShortestDecimal(value);
  std::string text;
  if (decimal.negative) text.push_back('-');
  if (decimal.exponent >= -4 && decimal.exponent < 6) {
    text.append(PlainDigits(decimal));
    return text;
  }
  text.push_back(decimal.digits[0]);
  if (decimal.digits.size() > 1) {
    text.push_back('.');
    text.append(decimal.digits, 1);
  }
  const int magnitude = std::abs(decimal.exponent);
  text.append(decimal.exponent < 0 ? "e-" : "e+");
  if (magnitude < 10) text.push_back('0');
  text.append(std::to_string(magnitude));
  return text;
}

std::string FormatFixed(double value, int decimals) {
  if (const char* word = NonFiniteWord(value)) return word;
  // The largest double has 309 digits before the point.
  std::string text(312 + static_cast<size_t>(decimals), '\0');
  auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value,
                                    std::chars_format::fixed, decimals);
  (void)error;  // the text was sized for every double
  text.resize(static_cast<size_t>(end - text.data()));
  return text;
}

}  // namespace vy::text
