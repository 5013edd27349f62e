#include "https/address_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/environment.h"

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

TEST(MaskSettingCredentialsTest, HidesEverythingBeforeTheLastAtSign) {
  const struct {
    std::string setting;
    std::string masked;
  } cases[] = {
      {"http://ada:s3cretPW@127.0.0.1:3128", "http://xxxxx:xxxxx@127.0.0.1:3128"},
      {"http://ada@127.0.0.1:3128", "http://xxxxx@127.0.0.1:3128"},
      {"http://ada:s3cretPW@127.0.0.1:3128 ", "http://xxxxx:xxxxx@127.0.0.1:3128 "},
      {"ada:s3cretPW@127.0.0.1:99999", "xxxxx:xxxxx@127.0.0.1:99999"},
      {"http://ada:pa/ss@127.0.0.1:3128", "http://xxxxx:xxxxx@127.0.0.1:3128"},
      {"http://ada:p@ss wo'rd@127.0.0.1:3128/x", "http://xxxxx:xxxxx@127.0.0.1:3128/x"},
      {"http://:s3cret@h", "http://xxxxx:xxxxx@h"},
      {"HTTPS://ada:pw@h", "HTTPS://xxxxx:xxxxx@h"},
      {"http://127.0.0.1:3128", "http://127.0.0.1:3128"},
      {"", ""},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(MaskSettingCredentials(row.setting), row.masked) << "setting: " << row.setting;
  }
}

TEST(MaskCredentialsTest, HidesEveryUserAndPasswordInAText) {
  const std::vector<std::string> settings = {"http://ada:s3c ret'PW@127.0.0.1:3128 ",
                                             "bob:hunter2@10.0.0.1:8080", "http://plain:3128"};
  const struct {
    std::string text;
    std::string masked;
  } cases[] = {
      // A library's message that quotes a setting whole.
      {"Unsupported proxy syntax in 'http://ada:s3c ret'PW@127.0.0.1:3128 '",
       "Unsupported proxy syntax in 'http://xxxxx:xxxxx@127.0.0.1:3128 '"},
      {"Unsupported proxy syntax in 'bob:hunter2@10.0.0.1:8080', twice: "
       "'bob:hunter2@10.0.0.1:8080'",
       "Unsupported proxy syntax in 'xxxxx:xxxxx@10.0.0.1:8080', twice: "
       "'xxxxx:xxxxx@10.0.0.1:8080'"},
      {"Unsupported proxy scheme for 'htp://eve:pw@h:1'",
       "Unsupported proxy scheme for 'htp://xxxxx:xxxxx@h:1'"},
      // Addresses that are no setting.
      {"Get \"https://ada:pw@h:8443/v3?apikey=xxxxx\": refused",
       "Get \"https://xxxxx:xxxxx@h:8443/v3?apikey=xxxxx\": refused"},
      {"Get \"https://h/x\": refused a redirect to https://u@e/ and http://u:p@f?q=1",
       "Get \"https://h/x\": refused a redirect to https://xxxxx@e/ and http://xxxxx:xxxxx@f?q=1"},
      {"https://a:b@c:d@h/", "https://xxxxx:xxxxx@h/"},
      {"https://u:p@h\x1b[2J", "https://xxxxx:xxxxx@h\x1b[2J"},
      // An "@" past the host is no user's: the host shown stays the true one.
      {"Get \"https://evil.example/x@cex.io\": no", "Get \"https://evil.example/x@cex.io\": no"},
      {"https://h?next=a@b#c@d", "https://h?next=a@b#c@d"},
      {"mail ada@example.com", "mail ada@example.com"},
      {"Could not resolve proxy: plain", "Could not resolve proxy: plain"},
      {"", ""},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(MaskCredentials(row.text, settings), row.masked) << "text: " << row.text;
  }
}

TEST(FailureTextTest, MasksTheTokenEveryPasswordAndTheProxySettingsAsTheyStandNow) {
  test_support::ScopedEnvironment proxy("HTTPS_PROXY", "http://ada:s3c ret@127.0.0.1:3128 ");
  test_support::ScopedEnvironment fallback("ALL_PROXY", "eve:pa/ss@10.0.0.1:99999");
  const struct {
    std::string address;
    std::string reason;
    std::string text;
  } cases[] = {
      {"https://h/v3?apikey=s3cr%26t",
       "Unsupported proxy syntax in 'http://ada:s3c ret@127.0.0.1:3128 '",
       "Get \"https://h/v3?apikey=xxxxx\": Unsupported proxy syntax in "
       "'http://xxxxx:xxxxx@127.0.0.1:3128 '"},
      {"https://h/", "Unsupported proxy syntax in 'eve:pa/ss@10.0.0.1:99999'",
       "Get \"https://h/\": Unsupported proxy syntax in 'xxxxx:xxxxx@10.0.0.1:99999'"},
      {"https://u:p@h/\x1b", "to https://v:q@e/\a",
       "Get \"https://xxxxx:xxxxx@h/\\x1b\": to https://xxxxx:xxxxx@e/\\a"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(FailureText("Get", row.address, row.reason), row.text) << "reason: " << row.reason;
  }
}

TEST(FailureTextTest, ShowsAtMostAHundredBytesOfTheMaskedAddress) {
  std::string escapes;
  for (int i = 0; i < 90; ++i) escapes += "\\x1b";
  const struct {
    const char* what;
    std::string address;
    std::string text;
  } cases[] = {
      {"a hundred bytes whole", "https://h/" + std::string(90, 'p'),
       "Get \"https://h/" + std::string(90, 'p') + "\": down"},
      {"a hundred and one cut", "https://h/" + std::string(91, 'p'),
       "Get \"https://h/" + std::string(90, 'p') + "\"...: down"},
      {"a password masked before the cut could split it",
       "https://ada:" + std::string(200, 's') + "@h/" + std::string(200, 'p'),
       "Get \"https://xxxxx:xxxxx@h/" + std::string(78, 'p') + "\"...: down"},
      {"controls made visible after the cut", "https://h/" + std::string(200, '\x1b'),
       "Get \"https://h/" + escapes + "\"...: down"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(FailureText("Get", row.address, "down"), row.text) << row.what;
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
