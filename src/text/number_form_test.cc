#include "text/number_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/number_texts.h"
#include "text/amount.h"

namespace vy::text {
namespace {

using namespace test_support;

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
      // Two exponent digits at least, and no more than the exponent has.
      {1e9, "1e+09"},
      {1e10, "1e+10"},
      {1e11, "1e+11"},
      {1e-9, "1e-09"},
      {1e-10, "1e-10"},
      {1e-11, "1e-11"},
      {-2.5e99, "-2.5e+99"},
      {1e-99, "1e-99"},
      {1e100, "1e+100"},
      {1e-100, "1e-100"},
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
      {0.125, "0.12"},  // an exact tie goes to the even digit
      {0.375, "0.38"},  // likewise, upwards
      {2.675, "2.67"},  // stored just below the tie
      {1.005, "1.00"},  // likewise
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
  const DecimalCommaLocale locale;
  ASSERT_TRUE(locale.active()) << "the locale de_DE.UTF-8 is missing; tools/setup.sh makes it";
  EXPECT_EQ(FormatDefault(1234.5), "1234.5");
  EXPECT_EQ(FormatDefault(1.5e-7), "1.5e-07");
  EXPECT_EQ(FormatFixed(1234.5, 2), "1234.50");
}

// std::from_chars, not strtod: Windows's C library does not round strtod
// correctly.
bool ReadsBackAs(const std::string& text, double value) {
  double read = 0;
  std::from_chars(text.data(), text.data() + text.size(), read);
  return Bits(read) == Bits(value);
}

// The fewest significant digits with which printf's correctly rounded "%.*e" reads back
// through strtod as exactly `value`.
int PrintfShortestDigits(double value) {
  int digits = 1;
  while (digits < 17 && !ReadsBackAs(Printf("%.*e", digits - 1, value), value)) ++digits;
  return digits;
}

void ExpectReadsBackExactly(const std::string& text, double value) {
  double parsed = 0;
  const Error error = ParseAmount(text, &parsed);
  EXPECT_TRUE(error.ok()) << error.text();
  EXPECT_EQ(Bits(parsed), Bits(value)) << Printf("%a", value);
}

TEST(FormatDefaultTest, WritesTheShortestDigitsThatReadBackInTheConsoleLayout) {
  std::mt19937_64 random(606);
  int checked = 0;
  while (checked < 800) {
    const double value = RandomFinite(random);
    // At a power of two the gap below is half the gap above, and the shortest digits need
    // not be printf's nearest ones; those get their own test.
    if ((Bits(value) & 0x000fffffffffffffu) == 0) continue;
    ++checked;
    const int digits = PrintfShortestDigits(value);
    const std::string scientific = Printf("%.*e", digits - 1, value);
    const int exponent = std::atoi(scientific.c_str() + scientific.find('e') + 1);
    const std::string expected = exponent < -4 || exponent >= 6
                                     ? scientific
                                     : Printf("%.*f", std::max(0, digits - 1 - exponent), value);
    const std::string text = FormatDefault(value);
    SCOPED_TRACE(Printf("value %a", value));
    EXPECT_EQ(text, expected);
    ExpectReadsBackExactly(text, value);
  }
}

// `digits` as an integer plus one, carrying as far as needed.
std::string Increment(std::string digits) {
  size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0) return "1" + digits;
  ++digits[i - 1];
  return digits;
}

TEST(FormatDefaultTest, WritesNoDigitMoreThanNeededAtEveryPowerOfTwo) {
  for (int power = -1074; power <= 1023; ++power) {
    for (const double value : {std::ldexp(1.0, power), -std::ldexp(1.0, power)}) {
      SCOPED_TRACE(Printf("value %a", value));
      const std::string text = FormatDefault(value);
      ExpectReadsBackExactly(text, value);
      const size_t e = text.find('e');
      EXPECT_EQ(e != std::string::npos, power < -13 || power > 19) << text;
      // Significant digits: drop the sign, the point and the zeros that only place it.
      std::string digits;
      for (char c : text.substr(0, e)) {
        if (c >= '0' && c <= '9' && (c != '0' || !digits.empty())) digits.push_back(c);
      }
      const int count = static_cast<int>(digits.size());
      EXPECT_LE(count, PrintfShortestDigits(value)) << text;
      if (count < 2) continue;
      // No decimal with one digit fewer reads back: neither the exact value cut short nor
      // that plus one in its last place.
      const std::string exact = Printf("%.*e", 800, std::fabs(value));
      std::string exact_digits = exact.substr(0, 1) + exact.substr(2, count - 2);
      const int place = std::atoi(exact.c_str() + exact.find('e') + 1) - (count - 2);
      const std::string shorter = exact_digits + "e" + std::to_string(place);
      const std::string shorter_up = Increment(exact_digits) + "e" + std::to_string(place);
      EXPECT_FALSE(ReadsBackAs(shorter, std::fabs(value))) << text << " vs " << shorter;
      EXPECT_FALSE(ReadsBackAs(shorter_up, std::fabs(value))) << text << " vs " << shorter_up;
    }
  }
}

TEST(FormatFixedTest, MatchesTheCorrectlyRoundedPrintfForms) {
  std::mt19937_64 random(2675);
  std::vector<double> values;
  std::uniform_int_distribution<int> whole(-100000, 100000);
  for (int i = 0; i < 300; ++i) {
    values.push_back(RandomFinite(random));
    values.push_back(std::uniform_real_distribution<double>(-1e6, 1e6)(random));
    values.push_back(std::uniform_real_distribution<double>(-0.01, 0.01)(random));
    // Exact ties at the second and at the fifth decimal.
    values.push_back(whole(random) + (2 * static_cast<int>(random() % 4) + 1) / 8.0);
    values.push_back(whole(random) + (2 * static_cast<int>(random() % 32) + 1) / 64.0);
    // Decimal ties, which the stored value misses just above or just below.
    values.push_back(std::strtod(
        Printf("%d.%02d5", whole(random), static_cast<int>(random() % 100)).c_str(), nullptr));
    values.push_back(std::strtod(
        Printf("-%d.%05d5", whole(random) / 100, static_cast<int>(random() % 100000)).c_str(),
        nullptr));
  }
  for (const double value : values) {
    SCOPED_TRACE(Printf("value %a", value));
    EXPECT_EQ(FormatFixed(value, 2), Printf("%.2f", value));
    EXPECT_EQ(FormatFixed(value, 5), Printf("%.5f", value));
  }
}

}  // namespace
}  // namespace vy::text
