#include "https/address_text.h"

#include <gtest/gtest.h>

namespace vy::https {
namespace {

TEST(PercentEncodeTest, KeepsLettersAndDigitsAndEncodesEveryOtherByte) {
  const struct {
    std::string text;
    std::string encoded;
  } cases[] = {
      {"BTC", "BTC"},
      {"abc123XYZ", "abc123XYZ"},
      {"a-b.c_d~e", "a-b.c_d~e"},
      {"to&ken+x", "to%26ken%2Bx"},
      {"a b/c?d=e#f%", "a%20b%2Fc%3Fd%3De%23f%25"},
      {"../USD", "..%2FUSD"},
      {"\xC3\x89\xC3\x89", "%C3%89%C3%89"},
      {std::string("\0\x1F\x7F\xFF", 4), "%00%1F%7F%FF"},
      {"", ""},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(PercentEncode(row.text), row.encoded) << "text: " << row.text;
  }
}

TEST(MaskApiKeyTest, HidesOnlyTheApiKeyValue) {
  const struct {
    std::string address;
    std::string masked;
  } cases[] = {
      {"https://h/v3/latest?base_currency=USD&apikey=s3cr%26t&currencies=GBP",
       "https://h/v3/latest?base_currency=USD&apikey=xxxxx&currencies=GBP"},
      {"https://h/p?apikey=a", "https://h/p?apikey=xxxxx"},
      {"https://h/p?apikey=", "https://h/p?apikey=xxxxx"},
      {"https://h/p?apikey=a&apikey=b", "https://h/p?apikey=xxxxx&apikey=xxxxx"},
      {"https://h/p?xapikey=a&apikeyx=b", "https://h/p?xapikey=a&apikeyx=b"},
      {"https://h/p?apikey=a#apikey=b", "https://h/p?apikey=xxxxx#apikey=b"},
      {"https://h/apikey=a", "https://h/apikey=a"},
      {"https://h/api/ticker/BTC/USD", "https://h/api/ticker/BTC/USD"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(MaskApiKey(row.address), row.masked) << "address: " << row.address;
  }
}

TEST(RedirectTargetTest, TakesTheLocationAgainstTheAddressItAnswered) {
  const struct {
    std::string address;
    std::string location;
    std::string target;
  } cases[] = {
      {"https://a.example/v3/latest?q=1", "https://b.example:8443/x?y=2",
       "https://b.example:8443/x?y=2"},
      {"https://a.example/v3/latest?q=1", "http://b.example", "http://b.example"},
      {"https://a.example:8443/v3/latest?q=1", "/hop/1/v3/latest?q=1",
       "https://a.example:8443/hop/1/v3/latest?q=1"},
      {"https://a.example/api/ticker/BTC/USD", "EUR", "https://a.example/api/ticker/BTC/EUR"},
      {"https://a.example/api/ticker/BTC/USD", "../ETH/USD",
       "https://a.example/api/ticker/BTC/../ETH/USD"},
      {"https://a.example/a/b?next=/c/d", "e?f=1", "https://a.example/a/e?f=1"},
      {"https://a.example/a/b#part/c", "e", "https://a.example/a/e"},
      {"https://a.example", "x", "https://a.example/x"},
      {"https://a.example", "/x", "https://a.example/x"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(RedirectTarget(row.address, row.location), row.target)
        << row.address << " + " << row.location;
  }
}

TEST(ServerOfTest, KeepsSchemeHostAndPortAndTellsHttpsInAnyCase) {
  const struct {
    std::string address;
    std::string server;
    bool https;
  } cases[] = {
      {"https://a.example:8443/v3/latest?q=1", "https://a.example:8443", true},
      {"HTTPS://a.example?q=/x", "HTTPS://a.example", true},
      {"https://a.example#f", "https://a.example", true},
      {"http://a.example/x", "http://a.example", false},
      {"ftp://a.example/x", "ftp://a.example", false},
      {"httpsx://a.example", "httpsx://a.example", false},
      {"/relative", "/relative", false},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(ServerOf(row.address), row.server) << row.address;
    EXPECT_EQ(IsHttpsAddress(row.address), row.https) << row.address;
  }
}

TEST(CheckAddressTest, RefusesControlBytesAndSpaces) {
  EXPECT_EQ(CheckAddress("https://h/p?q=%20").text(), "");
  EXPECT_EQ(CheckAddress("https://h/p\x7F").text(), "invalid control character in address");
  EXPECT_EQ(CheckAddress("https://h/p\n").text(), "invalid control character in address");
  EXPECT_EQ(CheckAddress("https://h/a b").text(), "invalid space in address");
  EXPECT_EQ(CheckAddress("https://h/\xC3\x89").text(), "");
}

}  // namespace
}  // namespace vy::https
