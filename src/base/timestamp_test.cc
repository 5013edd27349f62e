/*
 * Checks the conversion between Timestamp values and RFC 3339 text in both directions. Tables of
 * rows go through FormatRfc3339 and ParseRfc3339, first with input they accept, then with input
 * they refuse, where the error text and the untouched output are compared too. A round trip feeds
 * formatted text back to the parser, and the last test reads the calendar fields directly. The
 * tests share only the constants at the top.
 */
#include "base/timestamp.h"

#include <string>

#include "gtest/gtest.h"

namespace vy {
namespace {

// 2024-03-05T17:42:07Z and 2024-02-29T22:30:00Z.
constexpr int64_t kMarchFifth = 1709660527;
// Close to midnight on a leap day, so an offset of +02:00 moves the reading on to 1 March and one
// of -23:59 moves it back to 28 February.
constexpr int64_t kLeapDayEvening = 1709245800;
// The first and last second the form has a year for: 0000-01-01T00:00:00Z
// and 9999-12-31T23:59:59Z.
constexpr int64_t kFirstSecondOfYearZero = -62167219200;
constexpr int64_t kLastSecondOfYear9999 = 253402300799;

TEST(FormatRfc3339Test, WritesTheClockReadingOfTheCarriedZone) {
  struct Row {
    // Unix seconds, nanoseconds and offset from UTC in seconds. The seconds leave the offset out:
    // 1709660527 is 17:42:07 UTC, and with 3600 the text reads 18:42:07+01:00.
    Timestamp time;
    std::string text;
  };
  // The fraction loses its trailing zeros: 500000000 gives .5, and 0 gives neither digits nor a
  // point. One nanosecond needs all nine places.
  const Row rows[] = {
      {Timestamp(), "0001-01-01T00:00:00Z"},
      {{0, 0, 0}, "1970-01-01T00:00:00Z"},
      {{kMarchFifth, 123456700, 3600}, "2024-03-05T18:42:07.1234567+01:00"},
      {{kMarchFifth, 500000000, 0}, "2024-03-05T17:42:07.5Z"},
      {{kMarchFifth, 1, 0}, "2024-03-05T17:42:07.000000001Z"},
      {{kMarchFifth, 999999999, 0}, "2024-03-05T17:42:07.999999999Z"},
      {{kMarchFifth, 0, -(5 * 3600 + 30 * 60)}, "2024-03-05T12:12:07-05:30"},
      {{kLeapDayEvening, 0, 2 * 3600}, "2024-03-01T00:30:00+02:00"},
      {{kLeapDayEvening, 0, -23 * 3600 - 59 * 60}, "2024-02-28T22:31:00-23:59"},
      {{kLeapDayEvening, 0, 23 * 3600 + 59 * 60}, "2024-03-01T22:29:00+23:59"},
      {{kFirstSecondOfYearZero, 0, 0}, "0000-01-01T00:00:00Z"},
      {{kLastSecondOfYear9999, 0, 0}, "9999-12-31T23:59:59Z"},
  };
  for (const Row& row : rows) {
    std::string text;
    EXPECT_TRUE(FormatRfc3339(row.time, &text).ok()) << row.text;
    EXPECT_EQ(text, row.text);
  }
}

TEST(FormatRfc3339Test, RefusesWhatTheParserWouldRefuseAndLeavesTheTextAlone) {
  struct Row {
    Timestamp time;
    std::string error;
  };
  const std::string kYear = " cannot be written: its year is outside 0000 to 9999";
  const std::string kOffset = " cannot be written: its offset from UTC is 24 hours or more";
  // The error quotes the text that would have been written. Both limits are tried at the edge: one
  // second past year 9999, and an offset of exactly 24 hours.
  const Row rows[] = {
      {{kLastSecondOfYear9999 + 1, 0, 0}, "time \"10000-01-01T00:00:00Z\"" + kYear},
      {{kFirstSecondOfYearZero - 1, 0, 0}, "time \"-001-12-31T23:59:59Z\"" + kYear},
      // The year is the one of the zone the time carries.
      {{kLastSecondOfYear9999, 0, 3600}, "time \"10000-01-01T00:59:59+01:00\"" + kYear},
      {{kFirstSecondOfYearZero, 0, -60}, "time \"-001-12-31T23:59:00-00:01\"" + kYear},
      {{254087045553, 500000000, 0}, "time \"10021-09-12T06:52:33.5Z\"" + kYear},
      {{kMarchFifth, 0, 24 * 3600}, "time \"2024-03-06T17:42:07+24:00\"" + kOffset},
      {{kMarchFifth, 0, -(24 * 3600 + 59 * 60)}, "time \"2024-03-04T16:43:07-24:59\"" + kOffset},
      {{kMarchFifth, 0, 100 * 3600}, "time \"2024-03-09T21:42:07+100:00\"" + kOffset},
  };
  for (const Row& row : rows) {
    // A non-empty start value reveals a refused call that clears the output.
    std::string text = "old text";
    EXPECT_EQ(FormatRfc3339(row.time, &text).text(), row.error);
    EXPECT_EQ(text, "old text") << row.error;
  }
}

TEST(ParseRfc3339Test, KeepsTheDateClockReadingAndOffsetWritten) {
  struct Row {
    std::string text;
    Timestamp time;
  };
  // Z and +00:00 both give offset 0 and compare equal. Fraction digits past the ninth do not reach
  // the nanoseconds.
  const Row rows[] = {
      {"2024-03-05T18:42:07.1234567+01:00", {kMarchFifth, 123456700, 3600}},
      {"2024-03-05T17:42:07Z", {kMarchFifth, 0, 0}},
      {"2024-03-05T17:42:07+00:00", {kMarchFifth, 0, 0}},
      {"2024-03-05T12:12:07-05:30", {kMarchFifth, 0, -19800}},
      {"2024-03-05T17:42:07.1234567891234Z", {kMarchFifth, 123456789, 0}},
      {"2024-03-05T17:42:07.000000001Z", {kMarchFifth, 1, 0}},
      {"2024-03-01T00:30:00+02:00", {kLeapDayEvening, 0, 7200}},
      {"0001-01-01T00:00:00Z", Timestamp()},
      {"2000-02-29T00:00:00Z", {951782400, 0, 0}},
  };
  for (const Row& row : rows) {
    // No row expects any of these values, so a field left unset shows up in the comparison.
    Timestamp time{1, 2, 3};
    EXPECT_TRUE(ParseRfc3339(row.text, &time).ok()) << row.text;
    EXPECT_EQ(time, row.time) << row.text;
  }
}

TEST(ParseRfc3339Test, RefusesOtherFormsAndLeavesTheTimeAlone) {
  // First come faults of form, such as a missing zone or a point without digits, then numbers out
  // of range, such as second 60, then days the calendar lacks: 1900 divides by 100 but not by 400,
  // so it has no 29 February.
  const std::string texts[] = {
      "",
      "2024-03-05",
      "2024-03-05T17:42:07",
      "2024-03-05 17:42:07Z",
      "2024-03-05t17:42:07Z",
      "2024-3-05T17:42:07Z",
      "2024-03-05T7:42:07Z",
      "2024-03-05T17:42:07.Z",
      "2024-03-05T17:42:07,5Z",
      "2024-03-05T17:42:07+0100",
      "2024-03-05T17:42:07+01",
      "2024-03-05T17:42:07Zjunk",
      "2024-03-05T17:42:07+24:00",
      "2024-03-05T24:00:00Z",
      "2024-03-05T17:60:00Z",
      "2024-03-05T17:42:60Z",
      "2024-00-05T17:42:07Z",
      "2024-13-05T17:42:07Z",
      "2024-03-00T17:42:07Z",
      "2024-02-30T00:00:00Z",
      "2023-02-29T00:00:00Z",
      "1900-02-29T00:00:00Z",
      "2024-04-31T00:00:00Z",
      "2024-03-32T00:00:00Z",
  };
  for (const std::string& text : texts) {
    Timestamp time{1, 2, 3};
    EXPECT_EQ(ParseRfc3339(text, &time).text(),
              "parsing time \"" + text + "\": not in RFC 3339 form");
    // The outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(time, (Timestamp{1, 2, 3})) << text;
  }
}

TEST(ParseRfc3339Test, QuotesTheRejectedTextOnOneLine) {
  Timestamp time;
  EXPECT_EQ(ParseRfc3339("a\"b\\c\nd\x7f", &time).text(),
            "parsing time \"a\\\"b\\\\c\\nd\\x7f\": not in RFC 3339 form");
}

TEST(ParseRfc3339Test, ReadsBackWhatFormatWrote) {
  // The third value is 23:59:59 on the first day of year 1, and the last two carry the widest
  // offsets the tests accept.
  for (const Timestamp& time :
       {Timestamp(), Timestamp{kMarchFifth, 120000000, -3600},
        Timestamp{-62135596800 + 86399, 7, 0}, Timestamp{0, 0, 45 * 60},
        Timestamp{kFirstSecondOfYearZero, 0, 0}, Timestamp{kLastSecondOfYear9999, 999999999, 0},
        Timestamp{kMarchFifth, 0, 23 * 3600 + 59 * 60},
        Timestamp{kMarchFifth, 0, -(23 * 3600 + 59 * 60)}}) {
    std::string text;
    ASSERT_TRUE(FormatRfc3339(time, &text).ok());
    Timestamp read;
    ASSERT_TRUE(ParseRfc3339(text, &read).ok()) << text;
    EXPECT_EQ(read, time) << text;
  }
}

TEST(TimestampTest, CivilShowsTheReadingInTheCarriedZone) {
  const CivilTime civil = Timestamp{kLeapDayEvening, 0, 2 * 3600}.Civil();
  EXPECT_EQ(civil.year, 2024);
  EXPECT_EQ(civil.month, 3);
  EXPECT_EQ(civil.day, 1);
  EXPECT_EQ(civil.hour, 0);
  EXPECT_EQ(civil.minute, 30);
  EXPECT_EQ(civil.second, 0);
  EXPECT_TRUE(Timestamp().IsZero());
  // One nanosecond past the zero second is already not zero.
  EXPECT_FALSE((Timestamp{Timestamp::kZeroUnixSeconds, 1, 0}).IsZero());
}

}  // namespace
}  // namespace vy
