#ifndef VY_TEXT_NUMBER_FORM_H_
#define VY_TEXT_NUMBER_FORM_H_

#include <string>

namespace vy::text {

// The console's default form of a number: the shortest digits that read
// back exactly, in exponent form below 1e-4 and from 1e6 on, with at least
// two exponent digits ("1e+06", "2.5e-07"); otherwise plain ("0.0001").
// NaN, +Inf and -Inf as those words. Independent of the process locale.
std::string FormatDefault(double value);

// "%.2f" and "%.5f": `decimals` digits after the point, correctly rounded
// from the exact binary value (ties to even), never an exponent; a negative
// value keeps its sign even when it rounds to zero. NaN, +Inf and -Inf
// without decimals. Independent of the process locale.
// REQUIRES: 0 <= decimals.
std::string FormatFixed(double value, int decimals);

}  // namespace vy::text

#endif  // VY_TEXT_NUMBER_FORM_H_
