#include "https/proxy_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vy::https {
namespace {

TEST(ProxySettingTest, ReadsTheLowerCaseNameFirstAndTheUpperCaseOneWhenItGivesNothing) {
  const struct {
    std::map<std::string, std::string> environment;
    std::string setting;
  } cases[] = {
      {{{"https_proxy", "http://lower:1"}, {"HTTPS_PROXY", "http://upper:2"}}, "http://lower:1"},
      {{{"https_proxy", "http://lower:1"}}, "http://lower:1"},
      {{{"HTTPS_PROXY", "http://upper:2"}}, "http://upper:2"},
      {{{"https_proxy", ""}, {"HTTPS_PROXY", "http://upper:2"}}, "http://upper:2"},
      {{{"HTTP_PROXY", "http://other:3"}, {"Https_Proxy", "http://mixed:4"}}, ""},
      {{}, ""},
  };
  for (const auto& row : cases) {
    const auto environment = [&](const std::string& name) {
      auto found = row.environment.find(name);
      return found == row.environment.end() ? std::string() : found->second;
    };
    EXPECT_EQ(ProxySetting("https_proxy", environment), row.setting)
        << testing::PrintToString(row.environment);
  }
}

TEST(ProxyHostAndPortTest, KeepsOnlyTheHostAndPort) {
  const struct {
    std::string proxy;
    std::string host_and_port;
  } cases[] = {
      {"http://127.0.0.1:3128", "127.0.0.1:3128"},
      {"http://proxy.example:3128/", "proxy.example:3128"},
      {"https://proxy.example:443/some/path", "proxy.example:443"},
      {"proxy.example:3128", "proxy.example:3128"},
      {"proxy.example", "proxy.example"},
      {"http://user:password@127.0.0.1:3128", "127.0.0.1:3128"},
      {"http://user@proxy.example:3128/", "proxy.example:3128"},
      {"user:p%40ss@proxy.example:3128", "proxy.example:3128"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(ProxyHostAndPort(row.proxy), row.host_and_port) << row.proxy;
  }
}

TEST(CredentialsOfProxyTest, SplitsTheUserFromThePasswordAndDecodesBoth) {
  const struct {
    std::string proxy;
    std::string user;
    std::string password;
  } cases[] = {
      {"http://user:password@127.0.0.1:3128", "user", "password"},
      {"http://user:password@proxy.example:3128/some/path", "user", "password"},
      {"user:password@proxy.example:3128", "user", "password"},
      // Only the first ":" parts them.
      {"http://user:pass:word@proxy.example:3128", "user", "pass:word"},
      {"http://user@proxy.example:3128", "user", ""},
      {"http://user:@proxy.example:3128", "user", ""},
      {"http://:password@proxy.example:3128", "", "password"},
      {"http://d%C3%A9j%c3%a0:p%40ss%3Aw%2Fo%25rd@proxy.example:3128", "d\xC3\xA9j\xC3\xA0",
       "p@ss:w/o%rd"},
      // What is no escape stays as written.
      {"http://us%er:pa%4gss%@proxy.example:3128", "us%er", "pa%4gss%"},
      {"http://user:a%00b@proxy.example:3128", "user", "a%00b"},
      // An "@" in the path is no part of the credentials.
      {"http://proxy.example:3128/a@b", "", ""},
      {"http://proxy.example:3128", "", ""},
      {"", "", ""},
  };
  for (const auto& row : cases) {
    const ProxyCredentials credentials = CredentialsOfProxy(row.proxy);
    EXPECT_EQ(credentials.user, row.user) << row.proxy;
    EXPECT_EQ(credentials.password, row.password) << row.proxy;
  }
}

TEST(BasicAuthorizationTest, EncodesTheUserAndPasswordInBase64) {
  const struct {
    ProxyCredentials credentials;
    std::string authorization;
  } cases[] = {
      {{"user", "p@ss"}, "Basic dXNlcjpwQHNz"},
      {{"Aladdin", "open sesame"}, "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
      {{"a", "bc"}, "Basic YTpiYw=="},
      {{"ab", "cd"}, "Basic YWI6Y2Q="},
      {{"", ""}, "Basic Og=="},
      {{"\xC3\xA9", "\xFF"}, "Basic w6k6/w=="},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(BasicAuthorization(row.credentials), row.authorization)
        << row.credentials.user << ":" << row.credentials.password;
  }
}

TEST(IsExemptFromProxyTest, ExemptsEachHostAndEveryHostBelowIt) {
  const struct {
    std::string host;
    std::string exemptions;
    bool exempt;
  } cases[] = {
      {"127.0.0.1", "127.0.0.1", true},
      {"a.example", "a.example, .b.example", true},
      {"x.b.example", "a.example, .b.example", true},
      {"B.Example", " a.example ,, ,b.example,", true},
      {"anything.example", "a.example,*", true},
      {"a.example", "", false},
      {"aa.example", "a.example", false},
      {"example", "a.example", false},
      {"a.example.org", "a.example", false},
      {"127.0.0.2", "127.0.0.1", false},
      {"a.example", ".", false},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(IsExemptFromProxy(row.host, row.exemptions), row.exempt)
        << row.host << " against " << row.exemptions;
  }
}

TEST(BypassListTest, ExemptsEachHostAndEveryHostBelowIt) {
  const struct {
    std::string exemptions;
    std::string list;
  } cases[] = {
      {"127.0.0.1", "127.0.0.1;*.127.0.0.1"},
      {"a.example, .b.example", "a.example;*.a.example;b.example;*.b.example"},
      {" a.example ,, ,b.example,", "a.example;*.a.example;b.example;*.b.example"},
      {"a.example,*", "*"},
      {"*", "*"},
      {".", ""},
      {"", ""},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(BypassList(row.exemptions), row.list) << "exemptions: " << row.exemptions;
  }
}

}  // namespace
}  // namespace vy::https
