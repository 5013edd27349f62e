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
  };
  for (const auto& row : cases) {
    EXPECT_EQ(ProxyHostAndPort(row.proxy), row.host_and_port) << row.proxy;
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
