#ifndef VY_BASE_SHORTEST_DECIMAL_H_
#define VY_BASE_SHORTEST_DECIMAL_H_

#include <string>

namespace vy {

// The fewest significant decimal digits that read back as exactly the same
// double: the value is 0.d1d2d3... times ten to the power (exponent + 1),
// that is d1.d2d3... times ten to the power `exponent`.
struct ShortestDecimal {
  bool negative = false;
  std::string digits;  // no leading or trailing zeros; "0" for zero
  int exponent = 0;    // decimal exponent of the first digit
};

// REQUIRES: `value` is finite.
ShortestDecimal ToShortestDecimal(double value);

// Lays the digits out as plain decimal text (no exponent), without the sign.
std::string PlainDigits(const ShortestDecimal& decimal);

}  // namespace vy

#endif  // VY_BASE_SHORTEST_DECIMAL_H_
