#include "json/number_text.h"

#include <cmath>
#include <limits>
#include <string>

#include "gtest/gtest.h"

namespace vy::json {
namespace {

TEST(AppendNumberTest, WritesTheShortestExactTextInPlainOrExponentForm) {
  struct Row {
    double value;
    std::string text;
  };
  const Row rows[] = {
      {0, "0"},
      {-0.0, "-0"},
      {2, "2"},
      {-2, "-2"},
      {0.5, "0.5"},
      {1520.75, "1520.75"},
      {0.000001, "0.000001"},
      {-0.000001, "-0.000001"},
      {std::nextafter(1e-6, 0), "9.999999999999997e-7"},
      {1e-7, "1e-7"},
      {0.00000015, "1.5e-7"},
      {-1e-7, "-1e-7"},
      {1e20, "100000000000000000000"},
      {std::nextafter(1e21, 0), "999999999999999900000"},
      {1e21, "1e+21"},
      {1.2345e300, "1.2345e+300"},
      {0.1 + 0.2, "0.30000000000000004"},
      {123456789, "123456789"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {-1e100, "-1e+100"},
      // The exponent has as many digits as it needs, never a padding zero.
      {1e-9, "1e-9"},
      {-1e-10, "-1e-10"},
      {1e-11, "1e-11"},
      {2.5e-99, "2.5e-99"},
      {1e-100, "1e-100"},
      {1e99, "1e+99"},
      {1e10, "10000000000"},
  };
  for (const Row& row : rows) {
    std::string out = "x";
    EXPECT_TRUE(AppendNumber(row.value, &out).ok());
    EXPECT_EQ(out, "x" + row.text) << "expected " << row.text;
  }
}

TEST(AppendNumberTest, RefusesNaNAndInfinitiesLeavingTheTextAlone) {
  struct Row {
    double value;
    std::string error;
  };
  const Row rows[] = {
      {std::numeric_limits<double>::quiet_NaN(), "json: unsupported value: NaN"},
      {std::numeric_limits<double>::infinity(), "json: unsupported value: +Inf"},
      {-std::numeric_limits<double>::infinity(), "json: unsupported value: -Inf"},
  };
  for (const Row& row : rows) {
    std::string out = "kept";
    EXPECT_EQ(AppendNumber(row.value, &out).text(), row.error);
    EXPECT_EQ(out, "kept");
  }
}

TEST(ParseNumberTest, RoundsToNearestAndUnderflowsToZero) {
  struct Row {
    std::string text;
    double value;
  };
  // The smallest subnormal is about 4.94e-324 and half of it about 2.47e-324, so 3e-324 rounds up
  // to it and 2e-324 down to 0.
  const Row rows[] = {
      {"1.0E+2", 100},
      {"0.1", 0.1},
      {"-12.5e-1", -1.25},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"5e-324", std::numeric_limits<double>::denorm_min()},
      {"3e-324", std::numeric_limits<double>::denorm_min()},
      {"2e-324", 0},
      {"1e-400", 0},
      {"0e999999999999999999999", 0},
      {"0.000e400", 0},
      {"100000000000e-410", 0},
  };
  for (const Row& row : rows) {
    double value = 42;
    EXPECT_TRUE(ParseNumber(row.text, &value)) << row.text;
    EXPECT_EQ(value, row.value) << row.text;
  }
}

TEST(ParseNumberTest, KeepsTheSignOfAZero) {
  for (const char* text : {"-0", "-1e-400", "-0.0e5"}) {
    double value = 42;
    EXPECT_TRUE(ParseNumber(text, &value)) << text;
    EXPECT_EQ(value, 0) << text;
    // EXPECT_EQ takes -0 and 0 as equal, so only signbit can see the sign.
    EXPECT_TRUE(std::signbit(value)) << text;
  }
}

TEST(ParseNumberTest, RefusesNumbersBeyondTheRangeOfADouble) {
  // 0.0000001e316 is 1e309, so digits and exponent must be weighed together to find it too large.
  for (const char* text :
       {"1e400", "-1e400", "1.7976931348623159e308", "0.0000001e316", "1e99999999999999999999"}) {
    double value = 42;
    EXPECT_FALSE(ParseNumber(text, &value)) << text;
    EXPECT_EQ(value, 42) << text;
  }
}

}  // namespace
}  // namespace vy::json
