/*
 * Tests ParseAmount bit by bit. Two tables fix the grammar, the rounding at the edges and the
 * exact error texts; then texts generated from random doubles and from the midpoints between
 * neighbouring doubles check the rounding far beyond the tables. Accepted texts go through
 * ExpectParsesTo, which compares stored bits, and the generated ones start from ExactDecimal,
 * whose result has to be the full binary value, or the expectations would themselves be rounded.
 * The last test repeats a few readings under a locale with a decimal comma.
 */
#include "text/amount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/number_texts.h"

namespace vy::text {
namespace {

using namespace test_support;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// Drops the zeros at the end of the digits of "d.ddde±X", and the point if nothing follows it.
// glibc prints the exact binary value, so an expansion long enough ends in zeros; a text
// without them was cut short and could not serve as an exact expectation.
std::string TrimExactExpansion(const std::string& printed) {
  // For 2.5 the printed text is "2.5000...e+00" and becomes "2.5e+00". For 2 the last character
  // that is not a zero is the point itself, so it goes too and "2e+00" is left.
  const size_t e = printed.find('e');
  // Twenty zeros before the exponent are taken as proof that the digits ended before the precision
  // did.
  EXPECT_EQ(printed.substr(e - 20, 20), std::string(20, '0')) << "cut short: " << printed;
  size_t end = printed.find_last_not_of('0', e - 1);
  if (printed[end] == '.') --end;
  return printed.substr(0, end + 1) + printed.substr(e);
}

// Every digit of the value as it is stored.
std::string ExactDecimal(double value) { return TrimExactExpansion(Printf("%.*e", 800, value)); }
// Straight to snprintf: mingw-w64's declares the GNU form of "%Le", which
// the ms_printf check on Printf would not know.
std::string ExactDecimal(long double value) {
  // The first call only measures, returning the length without the terminator; the second writes
  // the terminator onto the one the string already has. The precision is above the 800 used for
  // doubles because a long double next to a midpoint has more digits: near 2^-1075 its last bit
  // can lie around 2^-1138, which takes about 815 significant digits.
  std::string text(std::snprintf(nullptr, 0, "%.*Le", 1200, value), '\0');
  std::snprintf(text.data(), text.size() + 1, "%.*Le", 1200, value);
  return TrimExactExpansion(text);
}

// Parses `text`, which must be accepted, and names it when it is not.
double MustParse(const std::string& text) {
  // A value that no table expects, so a text that is accepted without setting the amount fails the
  // comparison that follows.
  double value = -12345.678;
  const Error error = ParseAmount(text, &value);
  EXPECT_TRUE(error.ok()) << error.text();
  return value;
}

void ExpectParsesTo(const std::string& text, double expected) {
  SCOPED_TRACE("text " + text);
  const double value = MustParse(text);
  // NaN differs from itself and has many bit patterns, so only its being NaN is checked.
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(value)) << value;
  } else {
    // Comparing bits tells -0.0 from 0.0, which == treats as equal; "-0" and "-1e-400" depend on
    // this.
    EXPECT_EQ(Bits(value), Bits(expected)) << Printf("got %a, want %a", value, expected);
  }
}

struct AcceptedCase {
  std::string text;
  double expected;
};

TEST(ParseAmountTest, ReadsEveryAcceptedFormToTheNearestDouble) {
  // Pushes digits 400 places away from the point. "1", these zeros and "e-400" make 10^400 *
  // 10^-400 = 1, although the digits alone are beyond the range of a double, so digits and
  // exponent have to be weighed together.
  const std::string zeros(400, '0');
  // Expected values that decimal cannot state exactly are hex literals, which name the double
  // itself. A tie goes to the even last bit: 9007199254740993 is 2^53 + 1, halfway between 2^53
  // and 2^53 + 2, and becomes 2^53, while 9007199254740995 is 2^53 + 3 and becomes 2^53 + 4. One
  // more nonzero digit, however far down, breaks the tie upwards. The exponents of twenty nines do
  // not fit in 64 bits, yet must still give 0 for a tiny or zero number.
  const AcceptedCase cases[] = {
      {"0", 0},
      {"-0", -0.0},
      {"+0", 0},
      {"2", 2},
      {"0.5", 0x1p-1},
      {".5", 0x1p-1},
      {"5.", 5},
      {"-.5", -0x1p-1},
      {"+5.", 5},
      {"007", 7},
      {"00.250", 0.25},
      {"1e6", 1000000},
      {"1E6", 1000000},
      {"2.5E-3", 0x1.47ae147ae147bp-9},
      {"2.5e+3", 2500},
      {"1e-0", 1},
      {"1e007", 10000000},
      {".5e1", 5},
      {"5.e-1", 0x1p-1},
      {"0.1", 0x1.999999999999ap-4},
      {"0.2", 0x1.999999999999ap-3},
      {"0.3", 0x1.3333333333333p-2},
      {"-123.456", -0x1.edd2f1a9fbe77p6},
      {"1e23", 0x1.52d02c7e14af6p76},
      {"1e-5", 0x1.4f8b588e368f1p-17},
      {"1e308", 0x1.1ccf385ebc8ap1023},
      {"123456789012345678901234567890", 0x1.8ee90ff6c373ep96},
      {"1_000", 1000},
      {"1_2_3", 123},
      {"1_000.000_1", 0x1.f4000346dc5d6p9},
      {"1e1_0", 10000000000},
      {"0.000_001", 0x1.0c6f7a0b5ed8dp-20},
      {"0x1p-2", 0.25},
      {"0X1P-2", 0.25},
      {"0x1.8p1", 3},
      {"0x.8p0", 0.5},
      {"0x8.p-3", 1},
      {"-0x1p0", -1},
      {"+0x1p+0", 1},
      {"-0x0p0", -0.0},
      {"0xAbCp0", 2748},
      {"0x1_0p0", 16},
      {"0x1p1_0", 1024},
      {"0xf_f.8_0p0", 255.5},
      {"0x10000000000000000000000000p0", 0x1p100},
      {"0x1.fffffffffffffp1023", DBL_MAX},
      {"0x1.fffffffffffff7ffp1023", DBL_MAX},
      {"0x0.0000000000001p-1022", 0x1p-1074},
      {"0x1p-1074", 0x1p-1074},
      // Hex ties go to the even last bit, and anything past a tie rounds up.
      {"0x1p-1075", 0},
      {"0x1.0000000000001p-1075", 0x1p-1074},
      {"0x1.8p-1074", 0x1p-1073},
      {"0x1.00000000000008p0", 1},
      {"0x1.00000000000018p0", 0x1.0000000000002p0},
      {"0x1.000000000000080000000000000001p0", 0x1.0000000000001p0},
      {"0x1p-99999999999999999999", 0},
      {"0x0p99999999999999999999", 0},
      // Decimal ties and near-ties at both ends of the range.
      {"9007199254740993", 0x1p53},
      {"9007199254740995", 0x1.0000000000002p53},
      {"9007199254740993.0000000000000000000001", 0x1.0000000000001p53},
      {"4.9e-324", 0x1p-1074},
      {"5e-324", 0x1p-1074},
      {"1e-323", 0x1p-1073},
      {"2.4703282292062328e-324", 0x1p-1074},
      {"2.4703282292062327e-324", 0},
      {"2.2250738585072014e-308", DBL_MIN},
      {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},
      {"1.7976931348623157e308", DBL_MAX},
      {"1.7976931348623158e308", DBL_MAX},
      {"17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901"
       "79775872070963302864166928879109465555478519404026306574886715058206819089020007083836762"
       "73854845817711531764475730270069855571366959622842914819860834936475292719074168444365510"
       "704342711559699508093042880177904174497791",
       DBL_MAX},
      {"1e-400", 0},
      {"-1e-400", -0.0},
      {"1e-99999999999999999999", 0},
      {"0e99999999999999999999", 0},
      {"1" + zeros + "e-400", 1},
      {"0." + zeros + "1e401", 1},
      {"0." + zeros + "5", 0},
      {"1." + zeros + "1", 1},
      {"inf", kInfinity},
      {"INF", kInfinity},
      {"Inf", kInfinity},
      {"+inf", kInfinity},
      {"-inf", -kInfinity},
      {"infinity", kInfinity},
      {"INFINITY", kInfinity},
      {"-Infinity", -kInfinity},
      {"+iNfInItY", kInfinity},
      {"nan", kNaN},
      {"NaN", kNaN},
      {"NAN", kNaN},
      {"nAn", kNaN},
  };
  for (const AcceptedCase& row : cases) ExpectParsesTo(row.text, row.expected);
}

struct RefusedCase {
  std::string text;
  std::string error;
};

TEST(ParseAmountTest, RefusesEveryOtherTextNamingItAndTheReason) {
  // Grammar failures say "not a number"; well-formed texts that are too large say "out of range".
  // In "0x1e5" the "e" is a hex digit, so the required "p" is missing. In "1__0" the first
  // underscore has no digit after it, which stops the run and leaves text over. Errors quote the
  // input as given, so "1_000e400" keeps its underscore. The bound lies between
  // 1.7976931348623158e308, which still rounds down to the largest double, and the same number
  // ending in 9. Texts holding a zero byte need an explicit length or a joined string, as a plain
  // literal would end there.
  const RefusedCase cases[] = {
      {"", R"(cannot read "" as an amount: not a number)"},
      {" 1", R"(cannot read " 1" as an amount: not a number)"},
      {"1 ", R"(cannot read "1 " as an amount: not a number)"},
      {"1\t", R"(cannot read "1\t" as an amount: not a number)"},
      {"\n1", R"(cannot read "\n1" as an amount: not a number)"},
      {"1 000", R"(cannot read "1 000" as an amount: not a number)"},
      {"1,000", R"(cannot read "1,000" as an amount: not a number)"},
      {"1,5", R"(cannot read "1,5" as an amount: not a number)"},
      {"1'000", R"(cannot read "1'000" as an amount: not a number)"},
      {"0x", R"(cannot read "0x" as an amount: not a number)"},
      {"1e", R"(cannot read "1e" as an amount: not a number)"},
      {"1e+", R"(cannot read "1e+" as an amount: not a number)"},
      {"1e+-5", R"(cannot read "1e+-5" as an amount: not a number)"},
      {".", R"(cannot read "." as an amount: not a number)"},
      {".e1", R"(cannot read ".e1" as an amount: not a number)"},
      {"e5", R"(cannot read "e5" as an amount: not a number)"},
      {"+", R"(cannot read "+" as an amount: not a number)"},
      {"-", R"(cannot read "-" as an amount: not a number)"},
      {"--1", R"(cannot read "--1" as an amount: not a number)"},
      {"+-1", R"(cannot read "+-1" as an amount: not a number)"},
      {"+ 1", R"(cannot read "+ 1" as an amount: not a number)"},
      {"1.2.3", R"(cannot read "1.2.3" as an amount: not a number)"},
      {"1e5.5", R"(cannot read "1e5.5" as an amount: not a number)"},
      {"1e1e1", R"(cannot read "1e1e1" as an amount: not a number)"},
      {"1p5", R"(cannot read "1p5" as an amount: not a number)"},
      {"1.5f", R"(cannot read "1.5f" as an amount: not a number)"},
      {"1k", R"(cannot read "1k" as an amount: not a number)"},
      {"$1", R"(cannot read "$1" as an amount: not a number)"},
      {"1/2", R"(cannot read "1/2" as an amount: not a number)"},
      {"0b101", R"(cannot read "0b101" as an amount: not a number)"},
      {"0o7", R"(cannot read "0o7" as an amount: not a number)"},
      {"0x1", R"(cannot read "0x1" as an amount: not a number)"},
      {"0x1.8", R"(cannot read "0x1.8" as an amount: not a number)"},
      {"0x1e5", R"(cannot read "0x1e5" as an amount: not a number)"},
      {"0xp1", R"(cannot read "0xp1" as an amount: not a number)"},
      {"0x.p1", R"(cannot read "0x.p1" as an amount: not a number)"},
      {"0x1p", R"(cannot read "0x1p" as an amount: not a number)"},
      {"0x1p+", R"(cannot read "0x1p+" as an amount: not a number)"},
      {"0x1pa", R"(cannot read "0x1pa" as an amount: not a number)"},
      {"0x1p1.5", R"(cannot read "0x1p1.5" as an amount: not a number)"},
      {"0xgp0", R"(cannot read "0xgp0" as an amount: not a number)"},
      {"0x1e0", R"(cannot read "0x1e0" as an amount: not a number)"},
      {"00x1p0", R"(cannot read "00x1p0" as an amount: not a number)"},
      {"0xx1p0", R"(cannot read "0xx1p0" as an amount: not a number)"},
      {"x1p0", R"(cannot read "x1p0" as an amount: not a number)"},
      {"0x1p0 ", R"(cannot read "0x1p0 " as an amount: not a number)"},
      {"_", R"(cannot read "_" as an amount: not a number)"},
      {"_1", R"(cannot read "_1" as an amount: not a number)"},
      {"1_", R"(cannot read "1_" as an amount: not a number)"},
      {"1__0", R"(cannot read "1__0" as an amount: not a number)"},
      {"1_.5", R"(cannot read "1_.5" as an amount: not a number)"},
      {"1._5", R"(cannot read "1._5" as an amount: not a number)"},
      {"1_e5", R"(cannot read "1_e5" as an amount: not a number)"},
      {"1e_5", R"(cannot read "1e_5" as an amount: not a number)"},
      {"1e+_5", R"(cannot read "1e+_5" as an amount: not a number)"},
      {"1e5_", R"(cannot read "1e5_" as an amount: not a number)"},
      {"+_1", R"(cannot read "+_1" as an amount: not a number)"},
      {"_+1", R"(cannot read "_+1" as an amount: not a number)"},
      {"0_x1p0", R"(cannot read "0_x1p0" as an amount: not a number)"},
      {"0x_1p0", R"(cannot read "0x_1p0" as an amount: not a number)"},
      {"0x1_p0", R"(cannot read "0x1_p0" as an amount: not a number)"},
      {"0x1p_0", R"(cannot read "0x1p_0" as an amount: not a number)"},
      {"0x1p0_", R"(cannot read "0x1p0_" as an amount: not a number)"},
      {"0x1._8p0", R"(cannot read "0x1._8p0" as an amount: not a number)"},
      {"in_f", R"(cannot read "in_f" as an amount: not a number)"},
      {"+nan", R"(cannot read "+nan" as an amount: not a number)"},
      {"-nan", R"(cannot read "-nan" as an amount: not a number)"},
      {"-NaN", R"(cannot read "-NaN" as an amount: not a number)"},
      {"nana", R"(cannot read "nana" as an amount: not a number)"},
      {"nan(1)", R"*(cannot read "nan(1)" as an amount: not a number)*"},
      {"na", R"(cannot read "na" as an amount: not a number)"},
      {"in", R"(cannot read "in" as an amount: not a number)"},
      {"infin", R"(cannot read "infin" as an amount: not a number)"},
      {"infinityy", R"(cannot read "infinityy" as an amount: not a number)"},
      {"inf1", R"(cannot read "inf1" as an amount: not a number)"},
      {"1inf", R"(cannot read "1inf" as an amount: not a number)"},
      {"--inf", R"(cannot read "--inf" as an amount: not a number)"},
      {" inf", R"(cannot read " inf" as an amount: not a number)"},
      {"\xc4\xb0nf", "cannot read \"\xc4\xb0nf\" as an amount: not a number"},  // dotted capital I
      {"\xe2\x88\x9e", "cannot read \"\xe2\x88\x9e\" as an amount: not a number"},  // infinity sign
      {"\xd9\xa1", "cannot read \"\xd9\xa1\" as an amount: not a number"},  // Arabic-Indic one
      {"\xef\xbc\x91", "cannot read \"\xef\xbc\x91\" as an amount: not a number"},  // full-width 1
      {"\xc2\xbd", "cannot read \"\xc2\xbd\" as an amount: not a number"},          // one half
      {std::string("1\xc2\xa0") + "000", R"(cannot read "1\u00a0000" as an amount: not a number)"},
      {"1\xff", R"(cannot read "1\xff" as an amount: not a number)"},
      {std::string("1\0", 2), R"(cannot read "1\x00" as an amount: not a number)"},
      {std::string(1, '\0') + "1", R"(cannot read "\x001" as an amount: not a number)"},
      {"1e400", R"(cannot read "1e400" as an amount: out of range)"},
      {"-1e400", R"(cannot read "-1e400" as an amount: out of range)"},
      {"1_000e400", R"(cannot read "1_000e400" as an amount: out of range)"},
      {"1.8e308", R"(cannot read "1.8e308" as an amount: out of range)"},
      {"1.7976931348623159e308",
       R"(cannot read "1.7976931348623159e308" as an amount: out of range)"},
      {"-1.7976931348623159e308",
       R"(cannot read "-1.7976931348623159e308" as an amount: out of range)"},
      {"1e99999999999999999999",
       R"(cannot read "1e99999999999999999999" as an amount: out of range)"},
      {"0x1p1024", R"(cannot read "0x1p1024" as an amount: out of range)"},
      {"-0x1p1024", R"(cannot read "-0x1p1024" as an amount: out of range)"},
      {"0x1.fffffffffffff8p1023",
       R"(cannot read "0x1.fffffffffffff8p1023" as an amount: out of range)"},
      {"0x1p99999999999999999999",
       R"(cannot read "0x1p99999999999999999999" as an amount: out of range)"},
      // Only the first hundred bytes of a long text are named, and no
      // character is cut in two.
      {std::string(400, '9'),
       "cannot read \"" + std::string(100, '9') + "\"... as an amount: out of range"},
      {std::string(99, '0') + "x",
       "cannot read \"" + std::string(99, '0') + "x\" as an amount: not a number"},
      {std::string(99, '1') + "\xc2\xbd",
       "cannot read \"" + std::string(99, '1') + "\"... as an amount: not a number"},
  };
  for (const RefusedCase& row : cases) {
    // The expected error serves as the trace because it shows the text with control bytes escaped.
    SCOPED_TRACE(row.error);
    // Exactly representable, so the plain comparison below can tell whether a refused text touched
    // the amount.
    double amount = 42.5;
    const Error error = ParseAmount(row.text, &amount);
    EXPECT_FALSE(error.ok());
    EXPECT_EQ(error.text(), row.error);
    EXPECT_EQ(amount, 42.5) << "the amount must stay as it was";
  }
}

TEST(ParseAmountTest, RefusesTheExactHalfwayPointAboveTheLargestDouble) {
  // 2^1024 - 2^970, halfway between the largest double (odd last bit) and 2^1024: it rounds to
  // the even neighbour, which is beyond range.
  const std::string halfway =
      "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901"
      "79775872070963302864166928879109465555478519404026306574886715058206819089020007083836762"
      "73854845817711531764475730270069855571366959622842914819860834936475292719074168444365510"
      "704342711559699508093042880177904174497792";
  // The number ends in 792; the table of accepted texts has the one ending in 791, which still
  // reads as the largest double. Together they pin the limit to a single unit in 309 digits.
  double amount = 0;
  // Its 309 digits are named by their first hundred bytes.
  EXPECT_EQ(ParseAmount(halfway, &amount).text(),
            "cannot read \"" + halfway.substr(0, 100) + "\"... as an amount: out of range");
  // The sign takes one of the hundred bytes that are quoted, so 99 digits remain. The added ".0e0"
  // leaves the value unchanged and must not disturb the tie.
  EXPECT_EQ(ParseAmount("-" + halfway + ".0e0", &amount).text(),
            "cannot read \"-" + halfway.substr(0, 99) + "\"... as an amount: out of range");
}

// The text with "_" between every two neighbouring digits of one run.
std::string WithUnderscores(const std::string& text) {
  // An "x" marks the hex form, where "e" is a digit and "p" starts the exponent.
  const bool hex = text.find_first_of("xX") != std::string::npos;
  const size_t exponent = text.find_first_of(hex ? "pP" : "eE");
  // Exponent digits are decimal in both forms, so letters count as digits only in front of the
  // "p": "0x1.abp+10" becomes "0x1.a_bp+1_0". The "x", the point and the sign end a run, which
  // keeps underscores away from places where the grammar refuses them. Without an exponent, npos
  // puts every position in front of it.
  const auto is_digit = [&](size_t at) {
    // The character functions are undefined for negative values other than EOF, and a plain char
    // may be negative.
    const unsigned char c = text[at];
    return hex && at < exponent ? std::isxdigit(c) != 0 : std::isdigit(c) != 0;
  };
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && is_digit(i - 1) && is_digit(i)) result.push_back('_');
    result.push_back(text[i]);
  }
  return result;
}

std::string ToUpper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// "d.ddde±X" written with the point after `point` digits, the exponent moved to match, and
// `leading_zeros` zeros put before the digits: the same value in another form.
std::string ShiftPoint(const std::string& exact, size_t point, size_t leading_zeros) {
  // Worked through for "1.25e+02" with `point` 2 and one leading zero: the digits are "125" and
  // the exponent 2; the zero makes them "0125" with the point after three, and the new exponent is
  // 2 - 2 + 1 = 1, giving "012.5e1", which is 125 again.
  const size_t e = exact.find('e');
  const size_t sign = exact[0] == '-' ? 1 : 0;
  std::string digits = exact.substr(sign, e - sign);
  // A text of one digit has lost its point in the trimming, so there is nothing to remove.
  if (digits.size() > 1) digits.erase(1, 1);  // the point
  const long exponent = std::stol(exact.substr(e + 1));
  // Limited before the zeros are added, so that a large `point` such as 800 means "after the last
  // digit" and substr stays within the text. "1.25e+02" then becomes "125.e0", a form with nothing
  // after the point.
  point = std::min(point, digits.size());
  digits = std::string(leading_zeros, '0') + digits;
  // Moves along with the added zeros, so the exponent has to leave them out again: zeros in front
  // do not change the value.
  point += leading_zeros;
  return exact.substr(0, sign) + digits.substr(0, point) + "." + digits.substr(point) + "e" +
         std::to_string(exponent - static_cast<long>(point - leading_zeros) + 1);
}

TEST(ParseAmountTest, ReadsBackEveryDoubleFromItsExactDecimalAndHexTexts) {
  // A fixed seed gives the generator the same sequence in every run, so a failure can be repeated.
  std::mt19937_64 random(20240305);
  int checked = 0;
  for (int round = 0; round < 500; ++round) {
    const double value = RandomFinite(random);
    const std::string exact = ExactDecimal(value);
    // Seventeen significant digits are enough to identify any double, so the shorter decimal texts
    // must return the same bits as the exact ones. The elements of a braced list are evaluated
    // from left to right, which keeps the order of the two random draws fixed.
    std::vector<std::string> texts = {
        Printf("%a", value),
        Printf("%A", value),
        Printf("%.17g", value),
        Printf("%.17E", value),
        exact,
        ToUpper(exact),
        WithUnderscores(exact),
        WithUnderscores(Printf("%a", value)),
        ShiftPoint(exact, random() % 40, 0),
        ShiftPoint(exact, 0, random() % 5),
        ShiftPoint(exact, 800, 0),  // all digits before the point
    };
    // Negative values already start with a sign, and "+-" is refused.
    if (value > 0) {
      // The size is taken before the loop because the vector grows inside it; otherwise the new
      // texts would get another plus sign and the loop would not end.
      for (size_t i = 0, size = texts.size(); i < size; ++i) texts.push_back("+" + texts[i]);
    }
    for (const std::string& text : texts) {
      ExpectParsesTo(text, value);
      ++checked;
    }
  }
  // Each of the 500 rounds has at least 11 texts, which makes 5500 or more. The bound catches a
  // loop that hardly ran.
  EXPECT_GT(checked, 5000);
}

TEST(ParseAmountTest, RoundsTiesToEvenAndEverythingElseToTheNearerNeighbour) {
  // x87's long double has 64 bits of mantissa, 64-bit ARM's 113: either
  // holds every midpoint between two doubles, down to the least.
  if constexpr (std::numeric_limits<long double>::digits < 64) {
    // A midpoint needs one bit more than the 53 of a double. Where long double is no wider, the
    // division below would round it onto one of the neighbours.
    GTEST_SKIP() << "needs a long double of 64 bits of mantissa or more to hold every midpoint";
  }
  std::mt19937_64 random(1074);
  // Places where the spacing or the kind of number changes: the least and the largest subnormal,
  // the smallest normal, 1, the double just below 2, the one before the largest, 2^53, and 2^53 -
  // 1. Random magnitudes fill the rest, with the sign removed because each text is also tried with
  // a minus in front.
  std::vector<double> values = {0x1p-1074, 0x0.fffffffffffffp-1022, DBL_MIN,
                                1,         0x1.fffffffffffffp0,     0x1.ffffffffffffep1023,
                                0x1p53,    0x1.fffffffffffffp52};
  while (values.size() < 300) values.push_back(std::fabs(RandomFinite(random)));
  for (const double value : values) {
    const double next = std::nextafter(value, kInfinity);
    // The largest double has no finite neighbour above; its upper halfway point has a test of its
    // own.
    if (std::isinf(next)) continue;
    // The cast makes the addition happen in long double. In double the sum could round, and near
    // the top of the range it would overflow.
    const long double midpoint = (static_cast<long double>(value) + next) / 2;
    // Together with the next check, shows that the midpoint was held exactly enough to lie
    // strictly between the two doubles; the cases below mean nothing otherwise.
    ASSERT_LT(value, midpoint);
    ASSERT_LT(midpoint, next);
    const std::string exact = ExactDecimal(midpoint);
    const size_t e = exact.find('e');
    const std::string mantissa = exact.substr(0, e);
    const std::string exponent = exact.substr(e);
    // A mantissa of one digit has no point. Digits appended straight after it would make the
    // number larger by powers of ten, so a point has to come first.
    const std::string point = mantissa.find('.') == std::string::npos ? "." : "";
    // The expansion ends in a nonzero digit; one less, followed by nines, is a hair below.
    std::string lowered = mantissa;
    // Trimming left a last digit from 1 to 9, so taking one away never needs a borrow. A mantissa
    // ending in "125" becomes "124", and the nines appended below bring it to just under the
    // midpoint.
    --lowered.back();
    // Neighbouring doubles of one sign have consecutive bit patterns, so exactly one of them is
    // even, and a tie goes to that one. For 1 the pattern is even and the tie goes down; for the
    // double just below 2 it is odd and the tie goes up to 2.
    const double even = Bits(value) % 2 == 0 ? value : next;
    // The tie itself, then a hair above and a hair below it in decimal digits, then the nearest
    // long doubles on either side. The appended digits differ from the tie only after its whole
    // expansion, so a reader that stops early would take them for ties.
    const AcceptedCase cases[] = {
        {exact, even},
        {mantissa + point + "0000000000001" + exponent, next},
        {lowered + point + "999999999999" + exponent, value},
        {ExactDecimal(std::nextafter(midpoint, 0.0L)), value},
        {ExactDecimal(std::nextafter(midpoint, static_cast<long double>(kInfinity))), next},
    };
    for (const AcceptedCase& row : cases) {
      ExpectParsesTo(row.text, row.expected);
      // Rounding to nearest even is symmetric around zero, so the mirrored text must give the
      // mirrored value.
      ExpectParsesTo("-" + row.text, -row.expected);
    }
  }
}

TEST(ParseAmountTest, IgnoresTheProcessLocale) {
  const DecimalCommaLocale locale;
  // Without the locale the readings below would pass whatever the parser used, and the test would
  // prove nothing.
  ASSERT_TRUE(locale.active()) << "the locale de_DE.UTF-8 is missing; tools/setup.sh makes it";
  ExpectParsesTo("1234.5", 1234.5);
  ExpectParsesTo("-0x1.8p1", -3);
  ExpectParsesTo("2.5E-3", 0x1.47ae147ae147bp-9);
  ExpectParsesTo("INF", kInfinity);
  // Both texts below are written the way a decimal-comma locale writes numbers. They have to be
  // refused and leave the 7 in place, while the point keeps working in the texts above.
  double amount = 7;
  EXPECT_EQ(ParseAmount("1234,5", &amount).text(),
            R"(cannot read "1234,5" as an amount: not a number)");
  EXPECT_EQ(ParseAmount("1.234,5", &amount).text(),
            R"(cannot read "1.234,5" as an amount: not a number)");
  EXPECT_EQ(amount, 7);
}

}  // namespace
}  // namespace vy::text
