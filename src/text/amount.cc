#include "text/amount.h"

#include <charconv>
#include <limits>
#include <string>

#include "base/ascii_case.h"
#include "base/nearest_double.h"
#include "base/quote.h"

namespace vy::text {
namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
  return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Walks the text once, checking the grammar and building a copy without underscores that
// ReadCleanNumber reads exactly as we checked it.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) { clean_.reserve(text.size() + 2); }

  bool AtEnd() const { return position_ == text_.size(); }
  std::string_view Rest() const { return text_.substr(position_); }
  const std::string& clean() const { return clean_; }

  // Takes `c`, or one of `c` and `other`, when it comes next.
  bool Take(char c, char other = '\0') {
    if (AtEnd() || (text_[position_] != c && (other == '\0' || text_[position_] != other))) {
      return false;
    }
    clean_.push_back(text_[position_++]);
    return true;
  }

  // Takes "+" or "-" when one comes next.
  void TakeSign() { Take('+', '-'); }

  // Takes a run of digits in which a single underscore may stand between two digits, and
  // returns how many digits it held. An underscore anywhere else stops the run, and is then
  // left over to fail the whole text.
  size_t TakeDigits(bool hex) {
    auto is_digit = hex ? IsHexDigit : IsDecimalDigit;
    const size_t start = position_;
    size_t count = 0;
    while (!AtEnd()) {
      const char c = text_[position_];
      if (is_digit(c)) {
        clean_.push_back(c);
        ++count;
      } else if (c != '_' || position_ == start || position_ + 1 == text_.size() ||
                 !is_digit(text_[position_ + 1])) {
        break;
      }
      ++position_;
    }
    return count;
  }

 private:
  std::string_view text_;
  size_t position_ = 0;
  std::string clean_;
};

// True when the whole text is a number in one of the digit forms; `clean` is then the same
// number without underscores.
bool ScanDigitForm(std::string_view text, std::string* clean) {
  Scanner scanner(text);
  scanner.TakeSign();
  const std::string_view rest = scanner.Rest();
  const bool hex = rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X');
  if (hex) {
    scanner.Take('0');
    scanner.Take('x', 'X');
  }
  size_t mantissa_digits = scanner.TakeDigits(hex);
  if (scanner.Take('.')) mantissa_digits += scanner.TakeDigits(hex);
  if (mantissa_digits == 0) return false;
  // The binary exponent of the hex form is not optional: without it "0x1e5" would be unclear.
  const bool has_exponent = hex ? scanner.Take('p', 'P') : scanner.Take('e', 'E');
  if (hex && !has_exponent) return false;
  if (has_exponent) {
    scanner.TakeSign();
    if (scanner.TakeDigits(/*hex=*/false) == 0) return false;
  }
  if (!scanner.AtEnd()) return false;
  *clean = scanner.clean();
  return true;
}

// The words for the values that have no digits; false for any other text.
bool ReadWord(std::string_view text, double* value) {
  if (EqualsIgnoringAsciiCase(text, "nan")) {
    *value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (EqualsIgnoringAsciiCase(text, "inf") || EqualsIgnoringAsciiCase(text, "infinity")) {
    *value = negative ? -std::numeric_limits<double>::infinity()
                      : std::numeric_limits<double>::infinity();
    return true;
  }
  return false;
}

// The nearest double to a checked, clean number text. Returns why the
// text is refused, or null.
const char* ReadCleanNumber(std::string_view clean, double* value) {
  bool negative = false;
  if (!clean.empty() && (clean[0] == '+' || clean[0] == '-')) {
    negative = clean[0] == '-';
    clean.remove_prefix(1);
  }
  const bool hex = clean.size() >= 2 && clean[0] == '0' && (clean[1] == 'x' || clean[1] == 'X');
  if (hex) clean.remove_prefix(2);
  double magnitude = 0;
  const NumberReading reading = ReadNearestDouble(
      clean, hex ? std::chars_format::hex : std::chars_format::general, &magnitude);
  if (reading == NumberReading::kOutOfRange) return "out of range";
  if (reading == NumberReading::kNotANumber) return "not a number";
  *value = negative ? -magnitude : magnitude;
  return nullptr;
}

Error Refuse(std::string_view text, const char* reason) {
  return Error::Failure("cannot read " + Quote(text) + " as an amount: " + reason);
}

}  // namespace

Error ParseAmount(std::string_view text, double* amount) {
  double value = 0;
  if (ReadWord(text, &value)) {
    *amount = value;
    return Error();
  }
  std::string clean;
  if (!ScanDigitForm(text, &clean)) return Refuse(text, "not a number");
  if (const char* reason = ReadCleanNumber(clean, &value); reason != nullptr) {
    return Refuse(text, reason);
  }
  *amount = value;
  return Error();
}

}  // namespace vy::text
