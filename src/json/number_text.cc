#include "json/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "base/shortest_decimal.h"

namespace vy::json {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The power of ten of a number's first significant digit, plus one, so
// that the number lies in [0.1, 1) times ten to that power; zero for a
// number whose digits are all zeros. Only the sign matters to the caller,
// so the exponent saturates far outside the range of a double instead of
// overflowing.
int64_t DecimalMagnitude(std::string_view text) {
  size_t i = text[0] == '-' ? 1 : 0;
  int64_t magnitude = 0;
  bool significant = false;  // a non-zero digit was seen
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    significant = significant || text[i] != '0';
    if (significant) ++magnitude;
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i) {
      significant = significant || text[i] != '0';
      if (!significant) --magnitude;
    }
  }
  if (!significant) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    int64_t exponent = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
    }
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude;
}

}  // namespace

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
  double result;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
  (void)end;
  if (error == std::errc()) {
    *value = result;
    return true;
  }
  // The conversion reports overflow and underflow alike; only overflow
  // is out of range for the reader, while underflow rounds to zero as
  // any other conversion would round it.
  if (DecimalMagnitude(text) > 0) return false;
  *value = text[0] == '-' ? -0.0 : 0.0;
  return true;
}

}  // namespace vy::json
