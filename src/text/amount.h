#ifndef VY_TEXT_AMOUNT_H_
#define VY_TEXT_AMOUNT_H_

#include <string_view>

#include "base/error.h"

namespace vy::text {

// Reads the whole of `text` as an amount, correctly rounded to the nearest double, whatever the
// process locale. On failure `*amount` is unchanged and the error names the text (quoted with
// vy::Quote from base/quote.h) and the reason.
//
// Accepted, with no spaces around: an optional sign, decimal digits with an optional point and
// fraction and an optional exponent ("2", ".5", "5.", "2.5E-3"); an optional sign, "0x", hex
// digits with an optional fraction and a required binary exponent ("0x1.8p1"); single
// underscores between two digits of one run ("1_000.000_1"); "inf" and "infinity" in any case
// with an optional sign; "nan" in any case without a sign. A magnitude beyond the largest
// finite double is refused as out of range; one too small becomes 0 (keeping its sign) or the
// nearest subnormal. Thread-safe.
Error ParseAmount(std::string_view text, double* amount);

}  // namespace vy::text

#endif  // VY_TEXT_AMOUNT_H_
