#include "base/nearest_double.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>

namespace vy {

// Names the outcome in a failure message, which would otherwise show bytes.
void PrintTo(NumberReading reading, std::ostream* out) {
  switch (reading) {
    case NumberReading::kRead:
      *out << "kRead";
      return;
    case NumberReading::kOutOfRange:
      *out << "kOutOfRange";
      return;
    case NumberReading::kNotANumber:
      *out << "kNotANumber";
      return;
  }
}

namespace {

constexpr auto kGeneral = std::chars_format::general;
constexpr auto kHex = std::chars_format::hex;

struct Case {
  std::string text;
  std::chars_format format;
  NumberReading reading;
  double value;  // what a reading gives; 42, the value before, for the others
};

// The digits around the point move a number's magnitude as much as its
// exponent does, so the texts near the ends of the range weigh one against
// the other: 1 and 500 zeros times 1e-100 is far beyond the largest double,
// and in the hex form each digit weighs four binary places.
TEST(NearestDoubleTest, TellsOverflowFromUnderflowWhateverCarriesTheMagnitude) {
  const std::string zeros(400, '0');
  const std::string more_zeros(500, '0');
  const std::string hex_zeros(399, '0');
  const Case cases[] = {
      {"1.5", kGeneral, NumberReading::kRead, 1.5},
      {"-2.5e-3", kGeneral, NumberReading::kRead, -0.0025},
      {"1.8p1", kHex, NumberReading::kRead, 3},
      {"-1p-2", kHex, NumberReading::kRead, -0.25},
      {"5e-324", kGeneral, NumberReading::kRead, 0x1p-1074},
      {"1.7976931348623157e308", kGeneral, NumberReading::kRead, 0x1.fffffffffffffp1023},
      {"1" + zeros + "e-400", kGeneral, NumberReading::kRead, 1},
      {"1e-400", kGeneral, NumberReading::kRead, 0},
      {"-1e-400", kGeneral, NumberReading::kRead, -0.0},
      {"1p-1075", kHex, NumberReading::kRead, 0},
      {"-1p-1100", kHex, NumberReading::kRead, -0.0},
      {"1000000p-1100", kHex, NumberReading::kRead, 0},
      {"1" + zeros + "e-800", kGeneral, NumberReading::kRead, 0},
      {"0." + more_zeros + "1e100", kGeneral, NumberReading::kRead, 0},
      {"-0." + hex_zeros + "1p500", kHex, NumberReading::kRead, -0.0},
      {"-0.000001e-99999999999999999999", kGeneral, NumberReading::kRead, -0.0},
      {"0e99999999999999999999", kGeneral, NumberReading::kRead, 0},
      {"1e400", kGeneral, NumberReading::kOutOfRange, 42},
      {"-1e400", kGeneral, NumberReading::kOutOfRange, 42},
      {"1.7976931348623159e308", kGeneral, NumberReading::kOutOfRange, 42},
      {"0." + zeros + "1e800", kGeneral, NumberReading::kOutOfRange, 42},
      {"1e99999999999999999999", kGeneral, NumberReading::kOutOfRange, 42},
      {"1p1024", kHex, NumberReading::kOutOfRange, 42},
      {"-1p1024", kHex, NumberReading::kOutOfRange, 42},
      {"0.0000001p4000", kHex, NumberReading::kOutOfRange, 42},
      {"1" + more_zeros + "e-100", kGeneral, NumberReading::kOutOfRange, 42},
      {"1" + hex_zeros + "p-500", kHex, NumberReading::kOutOfRange, 42},
      {"", kGeneral, NumberReading::kNotANumber, 42},
      {"+1", kGeneral, NumberReading::kNotANumber, 42},
      {"1e", kGeneral, NumberReading::kNotANumber, 42},
      {"1 ", kGeneral, NumberReading::kNotANumber, 42},
      {"1e400x", kGeneral, NumberReading::kNotANumber, 42},
      {"0x1p0", kHex, NumberReading::kNotANumber, 42},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text.size() > 40 ? row.text.substr(0, 40) + "..." : row.text);
    double value = 42;
    EXPECT_EQ(ReadNearestDouble(row.text, row.format, &value), row.reading);
    EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(row.value))
        << "got " << value << ", want " << row.value;
  }
}

}  // namespace
}  // namespace vy
