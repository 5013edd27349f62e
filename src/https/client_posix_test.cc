#include "https/client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/price_services_double.h"

namespace vy::https {
namespace {

bool LibcurlIsMapped() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("libcurl") != std::string::npos;
}

// What each GET of the double's `paths` came to: its failure, or its
// status and body.
std::vector<std::string> GetFromTheDouble(const std::vector<std::string>& paths) {
  const test_support::PriceServicesDouble& services = test_support::SharedDouble();
  Client client;
  std::vector<std::string> outcomes(paths.size());
  for (size_t index = 0; index < paths.size(); ++index) {
    client.Get(services.BaseUrl() + paths[index], [&outcomes, index](const Error& failure,
                                                                     const Answer& answer) {
      outcomes[index] =
          failure.ok() ? std::to_string(answer.status_code) + " " + answer.body : failure.text();
    });
  }
  client.Run();
  return outcomes;
}

// Wine's WinHTTP gives each request under way a busy thread of its own,
// and so has fewer at once (transport_windows.cc).
TEST(HttpsClientTest, HoldsAServerOfOneRequestAtATimeToAHundredInFlight) {
  test_support::PriceServicesDouble& services = test_support::SharedDouble();
  std::map<std::string, test_support::Route> routes;
  std::vector<std::string> paths;
  for (int index = 0; index < 120; ++index) {
    paths.push_back("/coin/" + std::to_string(index));
    // Long enough for the first hundred to be under way together.
    routes[paths.back()] = test_support::Route::Answer("ok").AfterDelay(2000);
  }
  services.SetRoutes(routes);
  EXPECT_EQ(GetFromTheDouble(paths), std::vector<std::string>(120, "200 ok"));
  // The double speaks HTTP/1.1: each request in flight has a connection.
  EXPECT_EQ(services.MaximumInFlight(), static_cast<int>(kMostHopsPerServer));
}

// Wine's WinHTTP waits for ever after an informational answer, as for a
// server that never answers, which the client lets it do.
TEST(HttpsClientTest, TakesTheFinalAnswerAfterInformationalOnesAndFailsAFloodOfThem) {
  test_support::PriceServicesDouble& services = test_support::SharedDouble();
  using test_support::Route;
  services.SetRoutes({
      {"/hinted", Route::Answer("ok").AfterEarlyHints(3)},
      {"/flood", Route::Answer("ok").AfterEarlyHints(-1)},
  });
  const std::vector<std::string> outcomes = GetFromTheDouble({"/hinted", "/flood"});
  EXPECT_EQ(outcomes[0], "200 ok");
  EXPECT_TRUE(test_support::IsFailedRequest(outcomes[1], services.BaseUrl() + "/flood"))
      << outcomes[1];
}

TEST(HttpsClientDeathTest, OpensTheLibraryOnlyWhenRequestsRun) {
  // A fresh process, so that no earlier test has opened the library yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        test_support::PriceServicesDouble& services = test_support::SharedDouble();
        services.SetRoutes({{"/a", test_support::Route::Answer("fine")}});
        Client client;
        long status = 0;
        client.Get(services.BaseUrl() + "/a",
                   [&](const Error&, const Answer& answer) { status = answer.status_code; });
        if (LibcurlIsMapped()) std::exit(1);
        client.Run();
        std::exit(LibcurlIsMapped() && status == 200 ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
}

// Debian's tinyproxy on a free loopback port, for as long as it lives.
class TinyProxy {
 public:
  explicit TinyProxy(const std::string& directory) : directory_(directory) {
    port_ = test_support::ClosedPort();
    std::ofstream(LogFile(), std::ios::trunc).flush();
    std::ofstream(directory_ + "/tinyproxy.conf")
        << "Port " << port_ << "\nListen 127.0.0.1\nAllow 127.0.0.1\nLogFile \"" << LogFile()
        << "\"\nLogLevel Connect\nMaxClients 20\n";
    process_ = test_support::SpawnUntilListening(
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
  test_support::ChildProcess process_;
};

TEST(HttpsClientTest, GoesThroughTheProxyTheEnvironmentNamesUnlessTheHostIsExempt) {
  test_support::PriceServicesDouble& services = test_support::SharedDouble();
  services.SetRoutes({{"/a", test_support::Route::Answer("through")}});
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
    test_support::ScopedEnvironment proxy_setting(row.proxy_variable, proxy.Url().c_str());
    test_support::ScopedEnvironment exemption(
        row.exemption_variable ? row.exemption_variable : "UNUSED",
        row.exemption_variable ? "127.0.0.1" : nullptr);
    Client client;
    std::string body;
    client.Get(services.BaseUrl() + "/a", [&](const Error& failure, const Answer& answer) {
      body = failure.ok() ? answer.body : failure.text();
    });
    client.Run();
    EXPECT_EQ(body, "through");
    const int tunnels = proxy.TunnelsTo(target);
    EXPECT_EQ(tunnels - tunnels_before, row.tunnels);
    tunnels_before = tunnels;
  }
}

// What `ss` shows of the established connections to loopback `port`, with
// their timers; "" where ss cannot be run.
std::string ConnectionsTo(int port) {
  const std::string command =
      "ss -Htno state established '( dport = :" + std::to_string(port) + " )' 2>/dev/null";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (size_t count = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, count);
    pclose(pipe);
  }
  return output;
}

TEST(HttpsClientTest, HasTheSystemProbeAConnectionWhileItWaitsForTheAnswer) {
  if (std::system("command -v ss >/dev/null") != 0) {
    GTEST_SKIP() << "ss is not installed (iproute2; tools/setup.sh installs it)";
  }
  test_support::PriceServicesDouble& services = test_support::SharedDouble();
  services.SetRoutes({{"/slow", test_support::Route::Answer("slow").AfterDelay(2000)}});
  std::atomic<bool> answered{false};
  std::string seen;
  std::thread watcher([&] {
    while (!answered && seen.find("timer:(keepalive") == std::string::npos) {
      seen = ConnectionsTo(services.port());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  Client client;
  std::string body;
  client.Get(services.BaseUrl() + "/slow", [&](const Error& failure, const Answer& answer) {
    body = failure.ok() ? answer.body : failure.text();
    answered = true;
  });
  client.Run();
  answered = true;
  watcher.join();
  EXPECT_EQ(body, "slow");
  EXPECT_NE(seen.find("timer:(keepalive"), std::string::npos) << seen;
}

}  // namespace
}  // namespace vy::https
