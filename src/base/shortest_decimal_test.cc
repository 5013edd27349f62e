/*
 * Checks the two halves of number printing apart from each other: splitting a double into sign,
 * digits and exponent, and laying digits out as plain text. The second test fills ShortestDecimal
 * by hand, so it does not depend on the first conversion.
 */
#include "base/shortest_decimal.h"

#include <limits>
#include <string>

#include "gtest/gtest.h"

namespace vy {
namespace {

TEST(ToShortestDecimalTest, GivesTheFewestDigitsThatReadBack) {
  struct Row {
    double value;
    bool negative;
    std::string digits;
    int exponent;
  };
  // Zero keeps its sign but has exponent 0. For 100 the zeros move into the exponent, leaving "1"
  // and 2. The sum 0.1 + 0.2 needs 17 digits to read back, while the smallest denormal needs one.
  const Row rows[] = {
      {0, false, "0", 0},
      {-0.0, true, "0", 0},
      {1, false, "1", 0},
      {-2, true, "2", 0},
      {100, false, "1", 2},
      {1520.75, false, "152075", 3},
      {0.1 + 0.2, false, "30000000000000004", -1},
      {0.000001, false, "1", -6},
      {1.5e-7, false, "15", -7},
      {1e21, false, "1", 21},
      {123456789, false, "123456789", 8},
      {std::numeric_limits<double>::denorm_min(), false, "5", -324},
      {std::numeric_limits<double>::max(), false, "17976931348623157", 308},
  };
  for (const Row& row : rows) {
    const ShortestDecimal decimal = ToShortestDecimal(row.value);
    EXPECT_EQ(decimal.negative, row.negative) << row.digits;
    EXPECT_EQ(decimal.digits, row.digits);
    EXPECT_EQ(decimal.exponent, row.exponent) << row.digits;
  }
}

TEST(PlainDigitsTest, PlacesThePointWithoutExponent) {
  struct Row {
    const char* digits;
    int exponent;
    const char* text;
  };
  // The point goes after exponent + 1 digits: "152075" with 3 splits after four. With -6 that
  // count is -5, so five zeros follow "0." before the digit.
  const Row rows[] = {
      {"0", 0, "0"},
      {"1", 0, "1"},
      {"1", 2, "100"},
      {"152075", 3, "1520.75"},
      {"5", -1, "0.5"},
      {"1", -6, "0.000001"},
      {"1", 20, "100000000000000000000"},
      {"30000000000000004", -1, "0.30000000000000004"},
      {"123", 2, "123"},
  };
  for (const Row& row : rows) {
    ShortestDecimal decimal;
    decimal.digits = row.digits;
    decimal.exponent = row.exponent;
    EXPECT_EQ(PlainDigits(decimal), row.text) << row.digits << "e" << row.exponent;
  }
}

}  // namespace
}  // namespace vy
