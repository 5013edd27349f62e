// The client against a server that speaks HTTP/2, as the real services do,
// and one that speaks only HTTP/1.1: nginx over TLS, every answer after a
// delay so that all requests are in flight together.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "https/client.h"
#include "tests/support/price_services_double.h"

namespace vy::https {
namespace {

using namespace test_support;

constexpr char kNginx[] = "/usr/sbin/nginx";
constexpr char kEchoModule[] = "/usr/lib/nginx/modules/ngx_http_echo_module.so";
// The interpreter that Debian's Python packages serve, whatever else PATH
// names first.
constexpr char kSystemPython[] = "/usr/bin/python3";

// How the server speaks.
struct Protocol {
  bool http2 = true;
  int most_streams = 1000;  // at once on one HTTP/2 connection
  // Requests a connection carries before the server ends it (GOAWAY over
  // HTTP/2).
  int requests_per_connection = 100000;
};

// nginx on a free loopback port, showing the test double's certificate,
// logging for each request the connection that carried it, its protocol
// and the headers a client might add of its own.
class Http2Server {
 public:
  explicit Http2Server(const std::string& directory, Protocol protocol = Protocol())
      : directory_(directory) {
    port_ = ClosedPort();
    std::ofstream(directory_ + "/nginx.conf")
        << "load_module " << kEchoModule << ";\n"
        << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
        << "pid " << directory_ << "/nginx.pid;\nerror_log " << directory_ << "/nginx.err;\n"
        << "events { worker_connections 1024; }\n"
        << "http {\n"
        << "  log_format requests '$connection $server_protocol [$http_cookie] "
           "[$http_user_agent] [$http_authorization]';\n"
        << "  access_log " << LogFile() << " requests;\n"
        << "  client_body_temp_path " << directory_ << ";\n"
        << "  http2_max_concurrent_streams " << protocol.most_streams << ";\n"
        << "  keepalive_requests " << protocol.requests_per_connection << ";\n"
        << "  server {\n"
        << "    listen 127.0.0.1:" << port_ << " ssl" << (protocol.http2 ? " http2" : "") << ";\n"
        << "    ssl_certificate " << directory_ << "/server.pem;\n"
        << "    ssl_certificate_key " << directory_ << "/server.key;\n"
        << "    location /coin/ { echo_sleep 0.3; echo '{\"ask\":1}'; }\n"
        << "  }\n"
        << "}\n";
    std::ofstream(LogFile(), std::ios::trunc).flush();
    process_ =
        SpawnUntilListening({kNginx, "-c", directory_ + "/nginx.conf", "-p", directory_}, port_);
  }
  Http2Server(const Http2Server&) = delete;
  Http2Server& operator=(const Http2Server&) = delete;

  bool running() const { return process_.running(); }
  std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }
  std::string LogFile() const { return directory_ + "/nginx-requests.log"; }
  // The log's lines once it holds `expected` of them, or after a few
  // seconds whatever it holds: nginx writes a request's line only after the
  // answer has left, so the client may read its answers first.
  std::vector<std::string> LogLines(size_t expected) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      std::ifstream log(LogFile());
      std::vector<std::string> lines;
      for (std::string line; std::getline(log, line);) lines.push_back(line);
      if (lines.size() >= expected || std::chrono::steady_clock::now() > deadline) return lines;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  std::string directory_;
  int port_ = 0;
  ChildProcess process_;
};

bool NginxIsThere() { return access(kNginx, X_OK) == 0 && access(kEchoModule, R_OK) == 0; }

// Asks `server` for `requests` coins at once and expects every answer.
void AskForCoins(const Http2Server& server, int requests) {
  Client client;
  int answered = 0;
  for (int i = 0; i < requests; ++i) {
    client.Get(server.BaseUrl() + "/coin/" + std::to_string(i),
               [&](const Error& failure, const Answer& answer) {
                 EXPECT_TRUE(failure.ok()) << failure.text();
                 EXPECT_EQ(answer.status_code, 200);
                 EXPECT_EQ(answer.body, "{\"ask\":1}\n");
                 ++answered;
               });
  }
  client.Run();
  EXPECT_EQ(answered, requests);
}

// The connections that carried the server's requests, each of which must
// have come as `protocol` with nothing of the client's own.
std::set<std::string> ConnectionsUsed(const Http2Server& server, size_t requests,
                                      const std::string& protocol) {
  const std::vector<std::string> lines = server.LogLines(requests);
  EXPECT_EQ(lines.size(), requests);
  std::set<std::string> connections;
  for (const std::string& line : lines) {
    const std::string connection = line.substr(0, line.find(' '));
    connections.insert(connection);
    EXPECT_EQ(line.substr(connection.size()), " " + protocol + " [-] [-] [-]");
  }
  return connections;
}

TEST(Http2Test, ManyRequestsShareOneConnectionAndCarryNothingOfOurOwn) {
  if (!NginxIsThere()) {
    GTEST_SKIP() << "nginx with its echo module is not installed (tools/setup.sh installs it)";
  }
  // More requests than the server takes at once on one connection: those
  // past its limit wait for a stream rather than open another.
  const struct {
    int most_streams;
    int requests;
  } cases[] = {{1000, 150}, {128, 400}};
  for (const auto& row : cases) {
    SCOPED_TRACE(std::to_string(row.requests) + " requests, " + std::to_string(row.most_streams) +
                 " streams");
    Http2Server server(SharedDouble().directory(), Protocol{true, row.most_streams});
    ASSERT_TRUE(server.running());
    AskForCoins(server, row.requests);
    EXPECT_EQ(ConnectionsUsed(server, row.requests, "HTTP/2.0").size(), 1u)
        << "requests waited for one connection to multiplex on";
  }
}

TEST(Http2Test, AServerOfOneRequestAtATimeGetsAConnectionForEachInFlightUpToAHundred) {
  if (!NginxIsThere()) {
    GTEST_SKIP() << "nginx with its echo module is not installed (tools/setup.sh installs it)";
  }
  Http2Server server(SharedDouble().directory(), Protocol{false, 128});
  ASSERT_TRUE(server.running());
  constexpr int kRequests = 150;
  AskForCoins(server, kRequests);
  const size_t connections = ConnectionsUsed(server, kRequests, "HTTP/1.1").size();
  EXPECT_LE(connections, kMostHopsPerServer);
  // Each answer takes 0.3 s: the first hundred go out together, each on a
  // connection of its own, and the rest reuse theirs.
  EXPECT_GT(connections, kMostHopsPerServer / 2);
}

TEST(Http2Test, AServerThatRotatesItsConnectionsGetsEveryRequestOnOneNewConnectionAtATime) {
  if (!NginxIsThere()) {
    GTEST_SKIP() << "nginx with its echo module is not installed (tools/setup.sh installs it)";
  }
  // nginx ends each connection with a GOAWAY after 50 requests, while up to
  // 100 are in flight on it: those past its last are left unprocessed.
  Http2Server server(SharedDouble().directory(), Protocol{true, 128, 50});
  ASSERT_TRUE(server.running());
  constexpr int kRequests = 300;
  AskForCoins(server, kRequests);
  // One connection for each 50, and at most one more, set up while the
  // first was still being set up.
  EXPECT_LE(ConnectionsUsed(server, kRequests, "HTTP/2.0").size(), kRequests / 50 + 1);
}

TEST(Http2Test, AStreamResetBeforeItsAnswerIsSentAgainOnce) {
  if (access(kSystemPython, X_OK) != 0 ||
      std::system((std::string(kSystemPython) + " -c 'import h2' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "the system's Python has no h2 package (tools/setup.sh installs python3-h2)";
  }
  // The double resets the first request for each path before answering it,
  // and answers every later one.
  const std::string directory = SharedDouble().directory();
  std::remove((directory + "/requests").c_str());
  const int port = ClosedPort();
  ChildProcess server = SpawnUntilListening(
      {kSystemPython, std::string(VY_TESTS_DIRECTORY) + "/doubles/http2_resets.py", directory,
       std::to_string(port)},
      port);
  ASSERT_TRUE(server.running());
  constexpr int kRequests = 30;
  Client client;
  int answered = 0;
  for (int i = 0; i < kRequests; ++i) {
    client.Get("https://127.0.0.1:" + std::to_string(port) + "/coin/" + std::to_string(i),
               [&](const Error& failure, const Answer& answer) {
                 EXPECT_TRUE(failure.ok()) << failure.text();
                 EXPECT_EQ(answer.body, "{\"ask\":1}");
                 answered += failure.ok();
               });
  }
  client.Run();
  EXPECT_EQ(answered, kRequests);
  std::ifstream log(directory + "/requests");
  std::map<std::string, int> sent;
  std::set<std::string> connections;
  for (std::string connection, path; log >> connection >> path;) {
    ++sent[path];
    connections.insert(connection);
  }
  EXPECT_EQ(sent.size(), static_cast<size_t>(kRequests));
  for (const auto& [path, times] : sent) EXPECT_EQ(times, 2) << path;
  // The first and the one new connection that every request sent again
  // shares.
  EXPECT_LE(connections.size(), 2u);
}

}  // namespace
}  // namespace vy::https
