#include "text/number_form.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace vy::text {
namespace {

struct NumberCase {
  double value;
  const char* expected;
};

TEST(FormatDefaultTest, SwitchesToExponentFormBelowOneTenThousandthAndFromOneMillion) {
  const NumberCase cases[] = {
      {0, "0"},
      {-0.0, "-0"},
      {0.5, "0.5"},
      {2, "2"},
      {-2.5, "-2.5"},
      {100000, "100000"},
      {999999, "999999"},
      {123456.7, "123456.7"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.19999999999999998, "0.19999999999999998"},
      {1000000, "1e+06"},
      {1234567, "1.234567e+06"},
      {0.00001, "1e-05"},
      {0.00000025, "2.5e-07"},
      {1e100, "1e+100"},
      {-1e21, "-1e+21"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::nan(""), "NaN"},
      {std::numeric_limits<double>::infinity(), "+Inf"},
      {-std::numeric_limits<double>::infinity(), "-Inf"},
  };
  for (const NumberCase& row : cases) {
    EXPECT_EQ(FormatDefault(row.value), row.expected) << "value " << row.expected;
  }
}

TEST(FormatFixedTest, RoundsTheStoredBinaryValueToNearestWithTiesToEven) {
  const NumberCase two_decimals[] = {
      {0.125, "0.12"},   // an exact tie goes to the even digit
      {0.375, "0.38"},   // likewise, upwards
      {2.675, "2.67"},   // stored just below the tie
      {1.005, "1.00"},   // likewise
      {0.1 + 0.2, "0.30"},
      {-0.001, "-0.00"},  // the sign stays when the value rounds to zero
      {-0.0, "-0.00"},
      {0, "0.00"},
      {1000000, "1000000.00"},
      {1e21, "1000000000000000000000.00"},
      {1520.75, "1520.75"},
      {std::nan(""), "NaN"},
      {std::numeric_limits<double>::infinity(), "+Inf"},
      {-std::numeric_limits<double>::infinity(), "-Inf"},
  };
  for (const NumberCase& row : two_decimals) {
    EXPECT_EQ(FormatFixed(row.value, 2), row.expected) << "value " << row.expected;
  }
  const NumberCase five_decimals[] = {
      {0.000005, "0.00001"},  // 5e-6 is stored just above the tie
      {1.234565, "1.23456"},  // stored just below the tie
      {0.5, "0.50000"},
      {-123.456789, "-123.45679"},
  };
  for (const NumberCase& row : five_decimals) {
    EXPECT_EQ(FormatFixed(row.value, 5), row.expected) << "value " << row.expected;
  }
}

TEST(FormatFixedTest, WritesEveryDigitOfTheLargestDouble) {
  const std::string text = FormatFixed(std::numeric_limits<double>::max(), 2);
  EXPECT_EQ(text.size(), 309u + 3u);
  EXPECT_EQ(text.substr(0, 17), "17976931348623157");
  EXPECT_EQ(text.substr(text.size() - 3), ".00");
}

TEST(NumberFormTest, IgnoresTheProcessLocale) {
  // A locale with a decimal comma, when the machine has one; the forms must
  // not change either way.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  std::string saved = previous == nullptr ? "C" : previous;
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) std::setlocale(LC_ALL, "C.UTF-8");
  EXPECT_EQ(FormatDefault(1234.5), "1234.5");
  EXPECT_EQ(FormatFixed(1234.5, 2), "1234.50");
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace vy::text
