#ifndef VY_TESTS_SUPPORT_NUMBER_TEXTS_H_
#define VY_TESTS_SUPPORT_NUMBER_TEXTS_H_

// Expected number texts worked out independently of the code under test,
// through the C library's exact printf, random doubles to try, and a
// locale whose decimal point is a comma.

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace vy::test_support {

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

// Switches the whole process to a German locale for its lifetime, where the
// C library reads and writes numbers with a decimal comma, and back after:
// de_DE.UTF-8, which tools/setup.sh generates, or Windows's names for it.
// A test that needs it must fail when `active()` is false, since the C
// locale would prove nothing.
class DecimalCommaLocale {
 public:
  DecimalCommaLocale() {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    saved_ = previous == nullptr ? "C" : previous;
    for (const char* name : {"de_DE.UTF-8", "de-DE", "German_Germany.1252", "German"}) {
      if (std::setlocale(LC_ALL, name) != nullptr) break;
    }
    active_ = std::string(std::localeconv()->decimal_point) == ",";
  }
  ~DecimalCommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  bool active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
};

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_NUMBER_TEXTS_H_
