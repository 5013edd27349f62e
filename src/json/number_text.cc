/*
 * Turns doubles into JSON number text and back, leaving digits and rounding to the base helpers
 * and deciding here which values are refused and which notation is used.
 */
#include "json/number_text.h"

#include <charconv>
#include <cmath>

#include "base/nearest_double.h"
#include "base/shortest_decimal.h"

namespace vy::json {

Error AppendNumber(double value, std::string* out) {
  if (std::isnan(value)) return Error::Failure("json: unsupported value: NaN");
  if (std::isinf(value)) {
    return Error::Failure(value > 0 ? "json: unsupported value: +Inf"
                                    : "json: unsupported value: -Inf");
  }
  const ShortestDecimal decimal = ToShortestDecimal(value);
  if (decimal.negative) out->push_back('-');
  const double magnitude = std::fabs(value);
  if (magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21)) {
    out->append(PlainDigits(decimal));
    return Error();
  }
  // One digit stands before the point: digits "15" with exponent -7 give 1.5e-7. A lone digit gets
  // no point, so "1" gives 1e-7.
  out->push_back(decimal.digits[0]);
  if (decimal.digits.size() > 1) {
    out->push_back('.');
    out->append(decimal.digits, 1);
  }
  out->push_back('e');
  out->push_back(decimal.exponent < 0 ? '-' : '+');
  out->append(std::to_string(decimal.exponent < 0 ? -decimal.exponent : decimal.exponent));
  return Error();
}

bool ParseNumber(std::string_view text, double* value) {
  return ReadNearestDouble(text, std::chars_format::general, value) == NumberReading::kRead;
}

}  // namespace vy::json
