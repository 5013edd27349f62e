#include "prices/services.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/environment.h"

namespace vy::prices {
namespace {

using test_support::ScopedEnvironment;

TEST(ChooseBaseUrlTest, TakesAnHttpsHostAndPortOrTheBuiltInAddress) {
  const struct {
    const char* value;
    std::string url;
  } cases[] = {
      {nullptr, "https://built.in"},
      {"", "https://built.in"},
      {"https://127.0.0.1:8443", "https://127.0.0.1:8443"},
      {"https://127.0.0.1", "https://127.0.0.1"},
      {"HTTPS://Mirror.Example", "HTTPS://Mirror.Example"},
      {"hTtPs://mirror-2.example_x:1", "hTtPs://mirror-2.example_x:1"},
      {"https://[::1]:65535", "https://[::1]:65535"},
      {"https://[fe80::1.2.3.4]", "https://[fe80::1.2.3.4]"},
      {"https://b\xC3\xA4ume.example", "https://b\xC3\xA4ume.example"},
  };
  for (const auto& row : cases) {
    std::string url = "unchanged";
    const Error error = ChooseBaseUrl("VY_X", row.value, "https://built.in", &url);
    EXPECT_TRUE(error.ok()) << (row.value ? row.value : "unset") << ": " << error.text();
    EXPECT_EQ(url, row.url) << (row.value ? row.value : "unset");
  }
}

TEST(ChooseBaseUrlTest, RefusesAnythingButAnHttpsHostAndPortNamingTheSetting) {
  const struct {
    std::string value;
    std::string shown;
  } cases[] = {
      {"http://127.0.0.1:8443", "\"http://127.0.0.1:8443\""},
      {"HTTP://127.0.0.1", "\"HTTP://127.0.0.1\""},
      {"127.0.0.1:8443", "\"127.0.0.1:8443\""},
      {"ftp://mirror.example", "\"ftp://mirror.example\""},
      {"httpss://mirror.example", "\"httpss://mirror.example\""},
      {"https:/mirror.example", "\"https:/mirror.example\""},
      {"https://", "\"https://\""},
      {"https://:8443", "\"https://:8443\""},
      {"https://mirror.example/", "\"https://mirror.example/\""},
      {"https://mirror.example/v3", "\"https://mirror.example/v3\""},
      {"https://mirror.example?apikey=x", "\"https://mirror.example?apikey=x\""},
      {"https://mirror.example#top", "\"https://mirror.example#top\""},
      {"https://mirror.example:", "\"https://mirror.example:\""},
      {"https://mirror.example:0", "\"https://mirror.example:0\""},
      {"https://mirror.example:65536", "\"https://mirror.example:65536\""},
      {"https://mirror.example:84x3", "\"https://mirror.example:84x3\""},
      {"https://mirror.example:8443:1", "\"https://mirror.example:8443:1\""},
      {"https://[::1", "\"https://[::1\""},
      {"https://[]", "\"https://[]\""},
      {"https://[::g]", "\"https://[::g]\""},
      {"https://mirror example", "\"https://mirror example\""},
      {" https://mirror.example", "\" https://mirror.example\""},
      {"https://mirror.example\n", "\"https://mirror.example\\n\""},
      {"https://mirror.example\x1b[2J", "\"https://mirror.example\\x1b[2J\""},
      {"https://ada:s3cretPW@mirror.example", "\"https://xxxxx:xxxxx@mirror.example\""},
      {"https://ada@mirror.example", "\"https://xxxxx@mirror.example\""},
      {"http://ada:pa/ss w\"d@mirror.example:1", "\"http://xxxxx:xxxxx@mirror.example:1\""},
      // Masked first, then cut to its first hundred bytes.
      {"https://ada:" + std::string(200, 's') + "@" + std::string(200, 'm') + ".example/",
       "\"https://xxxxx:xxxxx@" + std::string(80, 'm') + "\"..."},
  };
  for (const auto& row : cases) {
    std::string url = "unchanged";
    const Error error = ChooseBaseUrl("VY_X", row.value.c_str(), "https://built.in", &url);
    EXPECT_EQ(error.text(), "VY_X must be https://host or https://host:port, not " + row.shown)
        << row.value;
    EXPECT_EQ(url, "unchanged") << row.value;
  }
}

TEST(ReadBaseUrlsTest, ReadsBothSettingsAndIgnoresAnEmptyOne) {
  const struct {
    const char* fiat;
    const char* ticker;
    std::string fiat_url;
    std::string ticker_url;
  } cases[] = {
      {nullptr, nullptr, kFiatApiBaseUrl, kTickerApiBaseUrl},
      {"", "", kFiatApiBaseUrl, kTickerApiBaseUrl},
      {"https://127.0.0.1:1", "", "https://127.0.0.1:1", kTickerApiBaseUrl},
      {"", "https://127.0.0.1:2", kFiatApiBaseUrl, "https://127.0.0.1:2"},
      {"https://a.example", "https://b.example:3", "https://a.example", "https://b.example:3"},
  };
  for (const auto& row : cases) {
    ScopedEnvironment fiat("VY_FIAT_API_BASE_URL", row.fiat);
    ScopedEnvironment ticker("VY_TICKER_API_BASE_URL", row.ticker);
    BaseUrls urls;
    const Error error = ReadBaseUrls(&urls);
    EXPECT_TRUE(error.ok()) << error.text();
    EXPECT_EQ(urls.fiat, row.fiat_url) << (row.fiat ? row.fiat : "unset");
    EXPECT_EQ(urls.ticker, row.ticker_url) << (row.ticker ? row.ticker : "unset");
  }
}

TEST(ReadBaseUrlsTest, FailsWithTheSettingRefused) {
  const struct {
    const char* fiat;
    const char* ticker;
    std::string error;
  } cases[] = {
      {"http://127.0.0.1:1", "https://127.0.0.1:2",
       "VY_FIAT_API_BASE_URL must be https://host or https://host:port, not "
       "\"http://127.0.0.1:1\""},
      {"", "https://127.0.0.1:2/api",
       "VY_TICKER_API_BASE_URL must be https://host or https://host:port, not "
       "\"https://127.0.0.1:2/api\""},
      {"cex.io", "cex.io",
       "VY_FIAT_API_BASE_URL must be https://host or https://host:port, not \"cex.io\""},
  };
  for (const auto& row : cases) {
    ScopedEnvironment fiat("VY_FIAT_API_BASE_URL", row.fiat);
    ScopedEnvironment ticker("VY_TICKER_API_BASE_URL", row.ticker);
    BaseUrls urls;
    EXPECT_EQ(ReadBaseUrls(&urls).text(), row.error) << row.fiat << " " << row.ticker;
  }
}

}  // namespace
}  // namespace vy::prices
