#ifndef VY_JSON_NUMBER_TEXT_H_
#define VY_JSON_NUMBER_TEXT_H_

#include <string>
#include <string_view>

#include "base/error.h"

namespace vy::json {

// Appends the shortest JSON text that reads back as exactly `value`: plain
// decimal for zero and for magnitudes from 1e-6 up to (not including) 1e21,
// exponent form ("1e-7", "1.5e-7", "1e+21") otherwise; negative zero is
// "-0". NaN and the infinities fail with "json: unsupported value: NaN"
// ("+Inf", "-Inf") and leave `out` as it was. Thread-safe.
Error AppendNumber(double value, std::string* out);

// Converts a JSON number to the nearest double. Returns false, leaving
// `value` alone, when the number lies beyond the range of a double; a
// number too small for one becomes a subnormal or a zero of its sign.
// REQUIRES: `text` passed the syntax check as a number. Thread-safe.
bool ParseNumber(std::string_view text, double* value);

}  // namespace vy::json

#endif  // VY_JSON_NUMBER_TEXT_H_
