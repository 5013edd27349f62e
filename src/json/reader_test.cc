#include "json/reader.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "gtest/gtest.h"

namespace vy::json {
namespace {

// No default here is the zero value of its type, so a field that a read wrongly cleared shows up
// in ExpectUnchanged.
struct Profile {
  std::string name = "old name";
  std::string token = "old token";
  Timestamp checked{1709660527, 5, 3600};
  double amount = 7;
};

class ProfileReadTest : public testing::Test {
 protected:
  // The record is built anew for each call but points into the same profile_, so values from an
  // earlier call in a test stay until a later one replaces them.
  Error ReadText(std::string_view text) {
    return Read(text, Record{"Profile",
                             {{"name", &profile_.name},
                              {"token", &profile_.token},
                              {"lastCheckedTime", &profile_.checked},
                              {"lastCheckedAmount", &profile_.amount}}});
  }
  // Compares with a fresh Profile, so it fits only where no earlier read in the test has changed a
  // field.
  void ExpectUnchanged() {
    const Profile original;
    EXPECT_EQ(profile_.name, original.name);
    EXPECT_EQ(profile_.token, original.token);
    EXPECT_EQ(profile_.checked, original.checked);
    EXPECT_EQ(profile_.amount, original.amount);
  }

  Profile profile_;
};

TEST_F(ProfileReadTest, FillsNamedFieldsAndKeepsTheOthers) {
  ASSERT_TRUE(ReadText(" {\"name\":\"Ada\",\"lastCheckedAmount\":1.0E+2} ").ok());
  EXPECT_EQ(profile_.name, "Ada");
  EXPECT_EQ(profile_.amount, 100);
  EXPECT_EQ(profile_.token, "old token");
  EXPECT_EQ(profile_.checked, Profile().checked);
}

TEST_F(ProfileReadTest, MatchesKeysIgnoringCaseButNotSpelling) {
  ASSERT_TRUE(ReadText("{\"NAME\":\"Ada\",\"ToKeN\":\"t\",\"base_currency\":\"EUR\","
                       "\"n\\u0061me2\":1,\"unknown\":{\"deep\":[1,2,{}]}}")
                  .ok());
  EXPECT_EQ(profile_.name, "Ada");
  EXPECT_EQ(profile_.token, "t");
}

TEST(RecordReadTest, PrefersTheExactKeyAndFoldsOtherScripts) {
  std::string lower, upper, sigma, kelvin, status, dotted;
  // KEY must find its exact match although key is declared first. kEy equals neither, so it goes
  // to the first field that matches when case is ignored, which is key.
  const Record record{"Keys",
                      {{"key", &lower},
                       {"KEY", &upper},
                       {"nam\xCF\x82", &sigma},
                       {"kelvin", &kelvin},
                       {"status", &status},
                       {"id", &dotted}}};
  ASSERT_TRUE(Read("{\"KEY\":\"exact\",\"kEy\":\"folded\",\"NAM\xCE\xA3\":\"sigma\","
                   "\"\\u212aELVIN\":\"kelvin\",\"\xC5\xBFTATUS\":\"long s\",\"\xC4\xB0"
                   "D\":\"no\"}",
                   record)
                  .ok());
  EXPECT_EQ(upper, "exact");
  EXPECT_EQ(lower, "folded");
  EXPECT_EQ(sigma, "sigma");
  EXPECT_EQ(kelvin, "kelvin");
  EXPECT_EQ(status, "long s");
  EXPECT_EQ(dotted, "");
}

TEST_F(ProfileReadTest, AppliesMembersInOrderSoTheLaterWins) {
  // An exact key has no lasting priority over a folded one: both reach the same field, and NAME
  // overwrites name because it comes later.
  ASSERT_TRUE(
      ReadText("{\"name\":\"first\",\"NAME\":\"second\",\"token\":\"a\",\"token\":\"b\"}").ok());
  EXPECT_EQ(profile_.name, "second");
  EXPECT_EQ(profile_.token, "b");
}

TEST_F(ProfileReadTest, NullChangesNothing) {
  EXPECT_TRUE(ReadText(" null ").ok());
  ExpectUnchanged();
  EXPECT_TRUE(ReadText("{\"name\":null,\"token\":null,\"lastCheckedTime\":null,"
                       "\"lastCheckedAmount\":null}")
                  .ok());
  ExpectUnchanged();
}

TEST_F(ProfileReadTest, SyntaxErrorChangesNothing) {
  // The valid name before the fault is not applied either, since checking ends before decoding
  // begins. In 01 the number is complete after 0, so the 1 is reported as a stray character after
  // the pair.
  EXPECT_EQ(ReadText("{\"name\":\"Ada\",\"token\":01}").text(),
            "invalid character '1' after object key:value pair");
  EXPECT_EQ(ReadText("{\"name\":\"Ada\",").text(), "unexpected end of JSON input");
  EXPECT_EQ(ReadText("").text(), "unexpected end of JSON input");
  // A byte order mark is not skipped. Its first byte, 0xEF, appears in the message as the
  // character U+00EF.
  EXPECT_EQ(ReadText("\xEF\xBB\xBF{}").text(),
            "invalid character '\xC3\xAF' looking for beginning of value");
  ExpectUnchanged();
}

TEST_F(ProfileReadTest, ReportsTheFirstMismatchAfterApplyingEverythingElse) {
  // Three members do not fit, and only the first is reported. Reading goes on past each, so the
  // later token and amount are applied, while name keeps Ada because the mismatched NAME writes
  // nothing.
  EXPECT_EQ(ReadText("{\"name\":\"Ada\",\"lastCheckedAmount\":\"12\",\"token\":[1,{\"a\":2}],"
                     "\"NAME\":5,\"token\":\"t\",\"lastCheckedAmount\":3}")
                .text(),
            "json: cannot read string into field Profile.lastCheckedAmount of type number");
  EXPECT_EQ(profile_.name, "Ada");
  EXPECT_EQ(profile_.token, "t");
  EXPECT_EQ(profile_.amount, 3);
}

TEST_F(ProfileReadTest, DescribesEachKindOfMismatch) {
  // A number is quoted as written, so 12.50 keeps its last zero. The last four rows fail at the
  // top level, where the message names the record and no field.
  const std::pair<std::string, std::string> cases[] = {
      {"{\"name\":12.50}", "json: cannot read number 12.50 into field Profile.name of type string"},
      {"{\"name\":true}", "json: cannot read boolean into field Profile.name of type string"},
      {"{\"name\":{}}", "json: cannot read object into field Profile.name of type string"},
      {"{\"lastCheckedAmount\":[]}",
       "json: cannot read array into field Profile.lastCheckedAmount of type number"},
      {"{\"lastCheckedAmount\":1e400}",
       "json: cannot read number 1e400 into field Profile.lastCheckedAmount of type number"},
      {"{\"lastCheckedAmount\":-1e400}",
       "json: cannot read number -1e400 into field Profile.lastCheckedAmount of type number"},
      {"[]", "json: cannot read array into record Profile"},
      {"\"Ada\"", "json: cannot read string into record Profile"},
      {"5", "json: cannot read number 5 into record Profile"},
      {"false", "json: cannot read boolean into record Profile"},
  };
  for (const auto& [text, error] : cases) {
    EXPECT_EQ(ReadText(text).text(), error) << text;
    ExpectUnchanged();
  }
}

TEST_F(ProfileReadTest, NamesAtMostAHundredBytesOfAValue) {
  // 1e400 written in exactly a hundred bytes, and in one more.
  const std::string hundred = "1e" + std::string(95, '0') + "400";
  const std::string hundred_and_one = "1e" + std::string(96, '0') + "400";
  const std::string digits(1000000, '9');
  const std::pair<std::string, std::string> cases[] = {
      {"{\"lastCheckedAmount\":" + hundred + "}",
       "json: cannot read number " + hundred +
           " into field Profile.lastCheckedAmount of type number"},
      {"{\"lastCheckedAmount\":" + hundred_and_one + "}",
       "json: cannot read number " + hundred_and_one.substr(0, 100) +
           "... into field Profile.lastCheckedAmount of type number"},
      {"{\"lastCheckedAmount\":-" + digits + "}",
       "json: cannot read number -" + digits.substr(0, 99) +
           "... into field Profile.lastCheckedAmount of type number"},
      {"{\"name\":" + digits + "}", "json: cannot read number " + digits.substr(0, 100) +
                                        "... into field Profile.name of type string"},
      {digits, "json: cannot read number " + digits.substr(0, 100) + "... into record Profile"},
      {"{\"lastCheckedTime\":\"" + std::string(200, 'x') + "\"}",
       "parsing time \"" + std::string(100, 'x') + "\"...: not in RFC 3339 form"},
  };
  for (const auto& [text, error] : cases) {
    EXPECT_EQ(ReadText(text).text(), error) << text.substr(0, 40);
  }
}

TEST_F(ProfileReadTest, UnderflowsTinyNumbersToZero) {
  ASSERT_TRUE(ReadText("{\"lastCheckedAmount\":-1e-400}").ok());
  EXPECT_EQ(profile_.amount, 0);
  EXPECT_TRUE(std::signbit(profile_.amount));
  // 4e-324 lies nearer to the smallest subnormal, about 4.94e-324, than to 0, so it does not
  // underflow.
  ASSERT_TRUE(ReadText("{\"lastCheckedAmount\":4e-324}").ok());
  EXPECT_EQ(profile_.amount, std::numeric_limits<double>::denorm_min());
}

TEST_F(ProfileReadTest, DecodesEscapesAndReplacesInvalidText) {
  ASSERT_TRUE(
      ReadText("{\"name\":\"a\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\\ud800!\xFF\"}").ok());
  EXPECT_EQ(profile_.name, "a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD!\xEF\xBF\xBD");
}

TEST_F(ProfileReadTest, ReadsTimesWithTheOffsetWritten) {
  // 18:42:07 at +01:00 is 17:42:07 in UTC, so both texts give the same seconds and differ in
  // fraction and offset. The fraction .1234567 is 123456700 nanoseconds.
  ASSERT_TRUE(ReadText("{\"lastCheckedTime\":\"2024-03-05T18:42:07.1234567+01:00\"}").ok());
  EXPECT_EQ(profile_.checked, (Timestamp{1709660527, 123456700, 3600}));
  ASSERT_TRUE(ReadText("{\"lastCheckedTime\":\"2024-03-05T17:42:07Z\"}").ok());
  EXPECT_EQ(profile_.checked, (Timestamp{1709660527, 0, 0}));
}

TEST_F(ProfileReadTest, StopsAtATimeThatIsNotAString) {
  // name comes before the time and is applied; token comes after it and is not reached. The time
  // keeps its old value because the wrong kind is refused before anything is parsed.
  EXPECT_EQ(ReadText("{\"name\":\"Ada\",\"lastCheckedTime\":20240305,\"token\":\"t\"}").text(),
            "json: cannot read number 20240305 into field Profile.lastCheckedTime of type time: "
            "not a JSON string");
  EXPECT_EQ(profile_.name, "Ada");
  EXPECT_EQ(profile_.token, "old token");
  EXPECT_EQ(profile_.checked, Profile().checked);
}

TEST_F(ProfileReadTest, StopsAtABadTimeTextAndSetsTheZeroTime) {
  // The text has the right shape but February has no 30th day. Here the time parser has run and
  // failed, so the field is reset and does not keep its old value.
  EXPECT_EQ(ReadText("{\"lastCheckedTime\":\"2024-02-30T00:00:00Z\",\"token\":\"t\"}").text(),
            "parsing time \"2024-02-30T00:00:00Z\": not in RFC 3339 form");
  EXPECT_EQ(profile_.checked, Timestamp());
  EXPECT_EQ(profile_.token, "old token");
}

TEST_F(ProfileReadTest, ABadTimeOutranksAnEarlierMismatch) {
  // The mismatch at name is already noted when the time fails, but the time's error is returned
  // directly and the noted one is dropped.
  EXPECT_EQ(ReadText("{\"name\":1,\"lastCheckedTime\":{}}").text(),
            "json: cannot read object into field Profile.lastCheckedTime of type time: "
            "not a JSON string");
}

struct Price {
  double ask = 1;
  std::string currency = "USD";
};

struct Quote {
  std::string symbol = "BTC";
  Price price;
  NumberMap extra = {{"kept", 9}};
};

// The result points into `quote`, which must outlive it. The price field holds a nested Record,
// whose own fields point at the members of quote->price.
Record QuoteRecord(Quote* quote) {
  return {"Quote",
          {{"symbol", &quote->symbol},
           {"price",
            Record{"Price", {{"ask", &quote->price.ask}, {"currency", &quote->price.currency}}}},
           {"extra", &quote->extra}}};
}

TEST(NestedReadTest, DecodesNestedObjectsByTheSameRules) {
  // The 7 for currency is the first mismatch, so the string for c is skipped without a report. A
  // null for price keeps the ask just read, whereas a null inside the map stores 0 under b.
  Quote quote;
  EXPECT_EQ(Read("{\"PRICE\":{\"Ask\":2.5,\"currency\":7},\"price\":null,\"extra\":"
                 "{\"a\":1,\"b\":null,\"c\":\"x\"},\"symbol\":\"ETH\"}",
                 QuoteRecord(&quote))
                .text(),
            "json: cannot read number 7 into field Price.currency of type string");
  EXPECT_EQ(quote.price.ask, 2.5);
  EXPECT_EQ(quote.price.currency, "USD");
  EXPECT_EQ(quote.symbol, "ETH");
  EXPECT_EQ(quote.extra, (NumberMap{{"kept", 9}, {"a", 1}, {"b", 0}}));
}

TEST(NestedReadTest, ReportsNestedMismatchesWithTheFieldsType) {
  Quote quote;
  EXPECT_EQ(Read("{\"price\":[1],\"extra\":null}", QuoteRecord(&quote)).text(),
            "json: cannot read array into field Quote.price of type Price");
  EXPECT_EQ(Read("{\"extra\":\"x\"}", QuoteRecord(&quote)).text(),
            "json: cannot read string into field Quote.extra of type map of numbers");
  // The key's escape is decoded to a line feed and quoted again for the message, so the error text
  // stays on one line.
  EXPECT_EQ(Read("{\"extra\":{\"a\\nb\":1e999}}", QuoteRecord(&quote)).text(),
            "json: cannot read number 1e999 into field Quote.extra[\"a\\nb\"] of type number");
  EXPECT_EQ(quote.extra, (NumberMap{{"kept", 9}}));
  EXPECT_EQ(quote.price.ask, 1);
}

TEST(MapReadTest, AddsEntriesUnderTheKeysExactlyAsWritten) {
  NumberMap wallet = {{"ETH", 2}, {"XRP", 5}};
  // Map keys are not folded as field keys are, so BTC and btc become two entries. The second LTC
  // replaces the first.
  ASSERT_TRUE(Read("{\"BTC\":0.5,\"btc\":1,\"ETH\":null,\"LTC\":1,\"LTC\":2}", &wallet).ok());
  EXPECT_EQ(wallet, (NumberMap{{"BTC", 0.5}, {"btc", 1}, {"ETH", 0}, {"LTC", 2}, {"XRP", 5}}));
  EXPECT_TRUE(Read("null", &wallet).ok());
  EXPECT_EQ(wallet.size(), 5u);
}

TEST(MapReadTest, ReportsTheFirstEntryOfTheWrongKindAndKeepsItsOldValue) {
  NumberMap wallet = {{"BTC", 1}};
  // ETH gets no entry at all, since a mismatch never touches the map, and XRP is still added after
  // both mismatches.
  EXPECT_EQ(Read("{\"BTC\":\"0.5\",\"ETH\":true,\"XRP\":3}", &wallet).text(),
            "json: cannot read string into map entry \"BTC\" of type number");
  EXPECT_EQ(wallet, (NumberMap{{"BTC", 1}, {"XRP", 3}}));
  EXPECT_EQ(Read("{\"BTC\":1e400}", &wallet).text(),
            "json: cannot read number 1e400 into map entry \"BTC\" of type number");
  EXPECT_EQ(wallet.at("BTC"), 1);
}

TEST(MapReadTest, NamesAtMostAHundredBytesOfAKeyOrANumber) {
  const std::string key = std::string(99, 'K') + "\xc3\xa9";
  const std::string digits(1000000, '1');
  const std::pair<std::string, std::string> cases[] = {
      {"{\"" + key + "\":\"1\"}",
       "json: cannot read string into map entry \"" + key.substr(0, 99) + "\"... of type number"},
      {"{\"BTC\":" + digits + "}", "json: cannot read number " + digits.substr(0, 100) +
                                       "... into map entry \"BTC\" of type "
                                       "number"},
      {"{\"BTC\":[" + digits + "]}",
       "json: cannot read array into map entry \"BTC\" of type number"},
  };
  for (const auto& [text, error] : cases) {
    NumberMap wallet;
    EXPECT_EQ(Read(text, &wallet).text(), error) << text.substr(0, 40);
  }
}

TEST(MapReadTest, RefusesAnythingButAnObjectAtTheTop) {
  NumberMap wallet = {{"BTC", 1}};
  EXPECT_EQ(Read("[]", &wallet).text(), "json: cannot read array into map of numbers");
  EXPECT_EQ(Read("0.5", &wallet).text(), "json: cannot read number 0.5 into map of numbers");
  // The closing brace is missing, so the syntax check fails before the 2 can replace the 1 under
  // BTC.
  EXPECT_EQ(Read("{\"BTC\":2", &wallet).text(), "unexpected end of JSON input");
  EXPECT_EQ(wallet, (NumberMap{{"BTC", 1}}));
}

}  // namespace
}  // namespace vy::json
