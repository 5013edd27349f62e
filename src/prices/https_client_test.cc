#include "prices/https_client.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "prices/test_price_services.h"

namespace vy::prices {
namespace {

bool LibcurlIsMapped() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("libcurl") != std::string::npos;
}

TEST(HttpsClientDeathTest, OpensTheLibraryOnlyWhenRequestsRun) {
  // A fresh process, so that no earlier test has opened the library yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testing::PriceServicesDouble& services = testing::SharedDouble();
        services.SetRoutes({{"/a", testing::Route::Answer("fine")}});
        HttpsClient client;
        long status = 0;
        client.Get(services.BaseUrl() + "/a",
                   [&](const Error&, const HttpsAnswer& answer) { status = answer.status_code; });
        if (LibcurlIsMapped()) std::exit(1);
        client.Run();
        std::exit(LibcurlIsMapped() && status == 200 ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(HttpsClientTest, RefusesAnAddressWithControlBytesOrSpaces) {
  const struct {
    std::string address;
    std::string failure;
  } cases[] = {
      {"https://127.0.0.1:1/a\x01?apikey=s3cret",
       "parse \"https://127.0.0.1:1/a\x01?apikey=xxxxx\": invalid control character in address"},
      {"https://127.0.0.1:1/a?apikey=s3\ncret&b=1",
       "parse \"https://127.0.0.1:1/a?apikey=xxxxx&b=1\": invalid control character in address"},
      {"https://127.0.0.1:1/a b", "parse \"https://127.0.0.1:1/a b\": invalid space in address"},
  };
  HttpsClient client;
  std::vector<std::string> failures;
  for (const auto& row : cases) {
    client.Get(row.address, [&](const Error& failure, const HttpsAnswer&) {
      failures.push_back(failure.text());
    });
  }
  client.Run();
  ASSERT_EQ(failures.size(), std::size(cases));
  for (size_t index = 0; index < failures.size(); ++index) {
    EXPECT_EQ(failures[index], cases[index].failure) << "row " << index;
  }
}

TEST(HttpsClientTest, StopDropsTheRequestsStillUnderWay) {
  testing::PriceServicesDouble& services = testing::SharedDouble();
  services.SetRoutes({{"/fast", testing::Route::Answer("fast")},
                      {"/slow", testing::Route::Answer("slow").AfterDelay(5000)}});
  HttpsClient client;
  std::vector<std::string> bodies;
  const auto record = [&](const Error& failure, const HttpsAnswer& answer) {
    bodies.push_back(failure.ok() ? answer.body : failure.text());
    client.Stop();
  };
  client.Get(services.BaseUrl() + "/slow", record);
  client.Get(services.BaseUrl() + "/fast", record);
  client.Run();
  EXPECT_EQ(bodies, std::vector<std::string>{"fast"});

  // The client stays usable after a stop.
  client.Get(services.BaseUrl() + "/fast", record);
  client.Run();
  EXPECT_EQ(bodies, (std::vector<std::string>{"fast", "fast"}));
}

// Debian's tinyproxy on a free loopback port, for as long as it lives.
class TinyProxy {
 public:
  explicit TinyProxy(const std::string& directory) : directory_(directory) {
    port_ = testing::ClosedPort();
    std::ofstream(LogFile(), std::ios::trunc).flush();
    std::ofstream(directory_ + "/tinyproxy.conf")
        << "Port " << port_ << "\nListen 127.0.0.1\nAllow 127.0.0.1\nLogFile \"" << LogFile()
        << "\"\nLogLevel Connect\nMaxClients 20\n";
    process_ = testing::SpawnUntilListening(
        {"tinyproxy", "-d", "-c", directory_ + "/tinyproxy.conf"}, port_);
  }
  TinyProxy(const TinyProxy&) = delete;
  TinyProxy& operator=(const TinyProxy&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string LogFile() const { return directory_ + "/tinyproxy.log"; }
  // How many tunnels to `host_and_port` the proxy has been asked for.
  int TunnelsTo(const std::string& host_and_port) const {
    std::ifstream log(LogFile());
    int count = 0;
    for (std::string line; std::getline(log, line);) {
      if (line.find("CONNECT " + host_and_port + " ") != std::string::npos) ++count;
    }
    return count;
  }

 private:
  std::string directory_;
  int port_ = 0;
  ChildProcess process_;
};

TEST(HttpsClientTest, PauseLeavesTheRequestsUnderWayForTheNextRun) {
  testing::PriceServicesDouble& services = testing::SharedDouble();
  services.SetRoutes({{"/fast", testing::Route::Answer("fast")},
                      {"/slow", testing::Route::Answer("slow").AfterDelay(300)}});
  HttpsClient client;
  std::vector<std::string> bodies;
  const auto record = [&](const Error& failure, const HttpsAnswer& answer) {
    bodies.push_back(failure.ok() ? answer.body : failure.text());
  };
  client.Get(services.BaseUrl() + "/slow", record);
  client.Get(services.BaseUrl() + "/fast", [&](const Error& failure, const HttpsAnswer& answer) {
    record(failure, answer);
    client.Pause();
  });
  client.Run();
  EXPECT_EQ(bodies, std::vector<std::string>{"fast"});

  // The slow request goes on where it was, beside one queued since.
  client.Get(services.BaseUrl() + "/fast", record);
  client.Run();
  EXPECT_EQ(bodies, (std::vector<std::string>{"fast", "fast", "slow"}));
  EXPECT_EQ(services.Requests().size(), 3u) << "nothing was sent twice";
}

TEST(HttpsClientTest, GoesThroughTheProxyTheEnvironmentNamesUnlessTheHostIsExempt) {
  testing::PriceServicesDouble& services = testing::SharedDouble();
  services.SetRoutes({{"/a", testing::Route::Answer("through")}});
  TinyProxy proxy(services.directory());
  const std::string target = "127.0.0.1:" + std::to_string(services.port());
  const struct {
    const char* proxy_variable;
    const char* exemption_variable;  // null: no exemption
    int tunnels;
  } cases[] = {
      {"HTTPS_PROXY", nullptr, 1},
      {"https_proxy", nullptr, 1},
      {"HTTPS_PROXY", "NO_PROXY", 0},
      {"https_proxy", "no_proxy", 0},
  };
  int tunnels_before = 0;
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.proxy_variable) + " " +
                 (row.exemption_variable ? row.exemption_variable : "-"));
    testing::ScopedEnvironment proxy_setting(row.proxy_variable, proxy.Url().c_str());
    testing::ScopedEnvironment exemption(row.exemption_variable ? row.exemption_variable : "UNUSED",
                                         row.exemption_variable ? "127.0.0.1" : nullptr);
    HttpsClient client;
    std::string body;
    client.Get(services.BaseUrl() + "/a", [&](const Error& failure, const HttpsAnswer& answer) {
      body = failure.ok() ? answer.body : failure.text();
    });
    client.Run();
    EXPECT_EQ(body, "through");
    const int tunnels = proxy.TunnelsTo(target);
    EXPECT_EQ(tunnels - tunnels_before, row.tunnels);
    tunnels_before = tunnels;
  }
}

}  // namespace
}  // namespace vy::prices
