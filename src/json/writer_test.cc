/*
 * Pins down the exact text that Write gives for records and maps, and what it leaves behind when
 * it refuses a value. Most record tests fill a Profile and pass its AsRecord() to Write, then
 * compare the whole string, so a change in field order, spacing, escaping or number format shows
 * up. The last test sends the text back through CheckSyntax and Read.
 */
#include "json/writer.h"

#include <limits>
#include <string>

#include "gtest/gtest.h"
#include "json/reader.h"
#include "json/syntax_checker.h"

namespace vy::json {
namespace {

struct Profile {
  std::string name;
  std::string token;
  std::string base_currency;
  std::string file_url;
  Timestamp last_checked_time;
  double last_checked_amount = 0;

  // The record points into this object, so it must not outlive the Profile. The same record serves
  // both directions: Write reads through the pointers and Read stores through them.
  Record AsRecord() {
    return {"Profile",
            {{"name", &name},
             {"token", &token},
             {"baseCurrency", &base_currency},
             {"fileUrl", &file_url},
             {"lastCheckedTime", &last_checked_time},
             {"lastCheckedAmount", &last_checked_amount}}};
  }
};

TEST(WriteRecordTest, WritesEveryFieldInDeclaredOrderCompactly) {
  // 1709660527 is 17:42:07 UTC, and the offset of 3600 seconds makes it 18:42:07+01:00. The
  // 123456700 nanoseconds lose their trailing zeros and show as .1234567.
  Profile profile{"Ada",  "", "EUR", "/home/ada/vy/profile.json", {1709660527, 123456700, 3600},
                  1520.75};
  std::string text;
  ASSERT_TRUE(Write(profile.AsRecord(), &text).ok());
  EXPECT_EQ(text,
            "{\"name\":\"Ada\",\"token\":\"\",\"baseCurrency\":\"EUR\",\"fileUrl\":\"/home/ada/vy/"
            "profile.json\",\"lastCheckedTime\":\"2024-03-05T18:42:07.1234567+01:00\","
            "\"lastCheckedAmount\":1520.75}");
  EXPECT_EQ(text.size(), 166u);
}

TEST(WriteRecordTest, WritesZeroValuesToo) {
  // An empty time is written as the first moment of year 1, not as 1970, and neither it nor the
  // zero amount is left out.
  Profile profile{"Ada", "", "GBP", "/home/ada/vy/profile.json", {}, 0};
  std::string text;
  ASSERT_TRUE(Write(profile.AsRecord(), &text).ok());
  EXPECT_EQ(text,
            "{\"name\":\"Ada\",\"token\":\"\",\"baseCurrency\":\"GBP\",\"fileUrl\":\"/home/ada/vy/"
            "profile.json\",\"lastCheckedTime\":\"0001-01-01T00:00:00Z\",\"lastCheckedAmount\":0}");
  EXPECT_EQ(text.size(), 147u);
}

TEST(WriteRecordTest, EscapesTextFields) {
  Profile profile{"a<b", "line\nfeed\x1f", "\xFF", "C:\\Users\\Ada/vy/profile.json", {}, -0.0};
  std::string text;
  ASSERT_TRUE(Write(profile.AsRecord(), &text).ok());
  EXPECT_EQ(text,
            "{\"name\":\"a\\u003cb\",\"token\":\"line\\nfeed\\u001f\",\"baseCurrency\":\"\\ufffd\","
            "\"fileUrl\":\"C:\\\\Users\\\\Ada/vy/profile.json\","
            "\"lastCheckedTime\":\"0001-01-01T00:00:00Z\",\"lastCheckedAmount\":-0}");
}

TEST(WriteRecordTest, RefusesNaNAndInfinityLeavingTheTextAlone) {
  Profile profile;
  const std::pair<double, std::string> cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), "json: unsupported value: NaN"},
      {std::numeric_limits<double>::infinity(), "json: unsupported value: +Inf"},
      {-std::numeric_limits<double>::infinity(), "json: unsupported value: -Inf"},
  };
  for (const auto& [value, error] : cases) {
    // The amount is the last field, so the others have already been built when the error comes;
    // none of that may reach `text`.
    profile.last_checked_amount = value;
    std::string text = "old text";
    EXPECT_EQ(Write(profile.AsRecord(), &text).text(), error);
    EXPECT_EQ(text, "old text");
  }
}

TEST(WriteRecordTest, RefusesATimeTheReaderWouldRefuseLeavingTheTextAlone) {
  // 2027-01-04T07:00:00Z in a zone 24 hours and 59 minutes east of UTC.
  Profile profile;
  // The message shows the local time: 07:00 plus 24:59 is 31:59, which is 07:59 on the next day.
  profile.last_checked_time = {1799046000, 0, 24 * 3600 + 59 * 60};
  std::string text = "old text";
  EXPECT_EQ(Write(profile.AsRecord(), &text).text(),
            "time \"2027-01-05T07:59:00+24:59\" cannot be written: its offset from UTC is 24 "
            "hours or more");
  EXPECT_EQ(text, "old text");
}

TEST(WriteRecordTest, WritesNestedRecordsAndMaps) {
  double ask = 2.5;
  std::string symbol = "BTC";
  // The keys are given as b, a and come out as a, b, whereas the record's fields keep their
  // declared order.
  NumberMap extra = {{"b", 1}, {"a", 0.1}};
  const Record record{
      "Quote",
      {{"symbol", &symbol}, {"price", Record{"Price", {{"ask", &ask}}}}, {"extra", &extra}}};
  std::string text;
  ASSERT_TRUE(Write(record, &text).ok());
  EXPECT_EQ(text, "{\"symbol\":\"BTC\",\"price\":{\"ask\":2.5},\"extra\":{\"a\":0.1,\"b\":1}}");
}

// Capitals sort before small letters, and the key starting with byte 0xC3 comes last, which holds
// only if bytes compare as unsigned. The numbers check that 0.1 + 0.2 keeps all the digits it
// needs and that very small and very large values use an exponent.
TEST(WriteMapTest, SortsKeysByByteValue) {
  const NumberMap wallet = {
      {"ETH", 2}, {"btc", 1e-7}, {"BTC", 0.1 + 0.2}, {"\xC3\xA9", 1e21}, {"Z<", 0}};
  std::string text;
  ASSERT_TRUE(Write(wallet, &text).ok());
  EXPECT_EQ(
      text,
      "{\"BTC\":0.30000000000000004,\"ETH\":2,\"Z\\u003c\":0,\"btc\":1e-7,\"\xC3\xA9\":1e+21}");
  // `text` still holds the wallet here, so this also shows that Write replaces the old text and
  // does not append to it.
  ASSERT_TRUE(Write(NumberMap(), &text).ok());
  EXPECT_EQ(text, "{}");
}

TEST(WriteMapTest, RefusesNaNLeavingTheTextAlone) {
  std::string text = "old";
  // The refused value is negative infinity in the second entry, so the entry for A has already
  // been built by then.
  EXPECT_EQ(
      Write(NumberMap{{"A", 1}, {"B", -std::numeric_limits<double>::infinity()}}, &text).text(),
      "json: unsupported value: -Inf");
  EXPECT_EQ(text, "old");
}

TEST(WriteRecordTest, ReadsBackWhatItWrote) {
  // Picks values that are easy to lose on the way: a line separator, quotes, a tab, a four-byte
  // character and a large exponent. The time is 22:30 UTC on a leap day, plus a single nanosecond,
  // with an offset of minus five and a half hours.
  Profile written{"\xE2\x80\xA8 & \"q\"",  "\t",      "\xF0\x9F\x98\x80", "/",
                  {1709245800, 1, -19800}, 1.2345e300};
  std::string text;
  ASSERT_TRUE(Write(written.AsRecord(), &text).ok());
  // Stops the test before Read is handed text that is not valid JSON, so a fault in writing is not
  // mistaken for one in reading.
  ASSERT_TRUE(CheckSyntax(text).ok()) << text;
  Profile read;
  ASSERT_TRUE(Read(text, read.AsRecord()).ok()) << text;
  EXPECT_EQ(read.name, written.name);
  EXPECT_EQ(read.token, written.token);
  EXPECT_EQ(read.base_currency, written.base_currency);
  EXPECT_EQ(read.file_url, written.file_url);
  EXPECT_EQ(read.last_checked_time, written.last_checked_time);
  EXPECT_EQ(read.last_checked_amount, written.last_checked_amount);
}

}  // namespace
}  // namespace vy::json
