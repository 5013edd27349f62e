#ifndef VY_TEXT_TEST_DOUBLES_H_
#define VY_TEXT_TEST_DOUBLES_H_

// For tests only: helpers that work out expected number texts independently
// of the code under test, through the C library's exact printf.

#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace vy::text::testing {

inline uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }

__attribute__((format(printf, 1, 2))) inline std::string Printf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list copy;
  va_copy(copy, arguments);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(size, '\0');
  std::vsnprintf(text.data(), size + 1, format, arguments);
  va_end(arguments);
  return text;
}

// A finite, nonzero double of any sign and magnitude; one in eight is
// subnormal, which uniform bit patterns would almost never give.
inline double RandomFinite(std::mt19937_64& random) {
  for (;;) {
    uint64_t bits = random();
    if (bits % 8 == 0) bits &= 0x800fffffffffffffu;
    const double value = std::bit_cast<double>(bits);
    if (std::isfinite(value) && value != 0) return value;
  }
}

}  // namespace vy::text::testing

#endif  // VY_TEXT_TEST_DOUBLES_H_
