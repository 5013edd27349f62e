#include "base/shortest_decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vy {

ShortestDecimal ToShortestDecimal(double value) {
  ShortestDecimal decimal;
  decimal.negative = std::signbit(value);
  // std::to_chars without a precision gives the shortest text that reads
  // back exactly, and it never looks at the process locale.
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific);
  (void)error;                                  // 64 bytes always hold a double in scientific form
  std::string_view text(buffer, end - buffer);  // d[.ddd]e±XX
  size_t e = text.find('e');
  for (char c : text.substr(0, e)) {
    if (c != '.') decimal.digits.push_back(c);
  }
  while (decimal.digits.size() > 1 && decimal.digits.back() == '0') decimal.digits.pop_back();
  decimal.exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  if (decimal.digits == "0") decimal.exponent = 0;
  return decimal;
}

std::string PlainDigits(const ShortestDecimal& decimal) {
  const std::string& digits = decimal.digits;
  int point = decimal.exponent + 1;  // digits before the point
  if (point <= 0) return "0." + std::string(-point, '0') + digits;
  if (point >= static_cast<int>(digits.size())) {
    return digits + std::string(point - digits.size(), '0');
  }
  return digits.substr(0, point) + "." + digits.substr(point);
}

}  // namespace vy
