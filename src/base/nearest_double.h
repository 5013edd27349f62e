#ifndef VY_BASE_NEAREST_DOUBLE_H_
#define VY_BASE_NEAREST_DOUBLE_H_

#include <charconv>
#include <string_view>

namespace vy {

// How reading a number text ended.
enum class NumberReading {
  kRead,
  kOutOfRange,  // a magnitude beyond the largest finite double
  kNotANumber,  // std::from_chars does not take the whole text
};

// Reads the whole of `text` with std::from_chars in `format`, which rounds
// to the nearest double the same way in every locale and on every system:
// an optional '-', then digits with an optional point and fraction, and an
// exponent after 'e' (general form) or a binary one after 'p' (hex form,
// which has no "0x"). A magnitude too small for the smallest subnormal reads
// as a zero of the text's sign. On kOutOfRange and kNotANumber `*value` is
// unchanged. Thread-safe.
NumberReading ReadNearestDouble(std::string_view text, std::chars_format format, double* value);

}  // namespace vy

#endif  // VY_BASE_NEAREST_DOUBLE_H_
