#ifndef VY_PRICES_TEST_PRICE_SERVICES_H_
#define VY_PRICES_TEST_PRICE_SERVICES_H_

// For tests only: a local HTTPS stand-in for both price services
// (tests/doubles/price_services.py) on a free loopback port, with a test
// certificate authority made for this run, and the environment pointed at
// it: SSL_CERT_FILE names the test authority, and both base addresses name
// the double. Proxy settings are cleared so that nothing leaves loopback.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/test_child_process.h"

namespace vy::prices::testing {

// One line of the double's timeline: a request arriving, or its answer
// about to be sent.
struct TimelineEvent {
  double seconds;     // on the monotonic clock
  std::string what;   // "arrived" or "answering"
  std::string target; // path and query
};

// How the double answers one path.
struct Route {
  int status = 200;
  std::string body;
  int delay_ms = 0;
  int redirects = 0;       // redirects in a row before the answer
  bool cut_short = false;  // promises 100 bytes more than `body`, then hangs up

  static Route Answer(std::string body, int status = 200) {
    Route route;
    route.body = std::move(body);
    route.status = status;
    return route;
  }
  Route AfterDelay(int milliseconds) const {
    Route route = *this;
    route.delay_ms = milliseconds;
    return route;
  }
  Route AfterRedirects(int count) const {
    Route route = *this;
    route.redirects = count;
    return route;
  }
  Route CutShort() const {
    Route route = *this;
    route.cut_short = true;
    return route;
  }
};

class PriceServicesDouble {
 public:
  PriceServicesDouble() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vy-prices-XXXXXX").string();
    directory_ = mkdtemp(pattern.data());
    MakeCertificates();
    SetRoutes({});
    Start();
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy",
                             "NO_PROXY", "SSL_CERT_DIR"}) {
      unsetenv(name);
    }
    setenv("SSL_CERT_FILE", AuthorityFile().c_str(), 1);
    setenv("VY_FIAT_API_BASE_URL", BaseUrl().c_str(), 1);
    setenv("VY_TICKER_API_BASE_URL", BaseUrl().c_str(), 1);
  }

  ~PriceServicesDouble() {
    if (input_ >= 0) close(input_);
    process_ = ChildProcess();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  PriceServicesDouble(const PriceServicesDouble&) = delete;
  PriceServicesDouble& operator=(const PriceServicesDouble&) = delete;

  int port() const { return port_; }
  std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }
  const std::string& directory() const { return directory_; }
  // The authority that signed the double's certificate.
  std::string AuthorityFile() const { return directory_ + "/authority.pem"; }
  // A directory of authorities, hashed for lookup, holding the one above.
  std::string AuthorityDirectory() const { return directory_ + "/authorities"; }
  // An authority that signed nothing the double shows.
  std::string OtherAuthorityFile() const { return directory_ + "/other-authority.pem"; }

  // Replaces all routes and forgets the requests seen so far.
  void SetRoutes(const std::map<std::string, Route>& routes) {
    std::ostringstream json;
    json << "{";
    const char* separator = "";
    for (const auto& [path, route] : routes) {
      json << separator << Quote(path) << ": {\"status\": " << route.status
           << ", \"body\": " << Quote(route.body) << ", \"delay_ms\": " << route.delay_ms
           << ", \"redirects\": " << route.redirects
           << ", \"cut_short\": " << (route.cut_short ? "true" : "false") << "}";
      separator = ", ";
    }
    json << "}";
    std::ofstream(directory_ + "/routes.json", std::ios::trunc) << json.str();
    std::ofstream(directory_ + "/log", std::ios::trunc).flush();
    std::ofstream(directory_ + "/timeline", std::ios::trunc).flush();
  }

  // The request targets (path and query) received since SetRoutes.
  std::vector<std::string> Requests() const {
    std::ifstream log(directory_ + "/log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  // What happened since SetRoutes, in order.
  std::vector<TimelineEvent> Timeline() const {
    std::ifstream timeline(directory_ + "/timeline");
    std::vector<TimelineEvent> events;
    TimelineEvent event;
    while (timeline >> event.seconds >> event.what >> event.target) events.push_back(event);
    return events;
  }

  // When the first event of `what` for a target starting with `prefix`
  // happened, or -1 when none did.
  double FirstTime(const std::string& what, const std::string& prefix) const {
    for (const TimelineEvent& event : Timeline()) {
      if (event.what == what && event.target.rfind(prefix, 0) == 0) return event.seconds;
    }
    return -1;
  }

  // The most requests the double has ever been handling at one time.
  int MaximumInFlight() const {
    std::ifstream stats(directory_ + "/stats");
    int maximum = 0;
    stats >> maximum;
    return maximum;
  }

 private:
  static std::string Quote(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char byte : text) {
      if (byte == '"' || byte == '\\') {
        quoted += '\\';
        quoted += static_cast<char>(byte);
      } else if (byte < 0x20) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", byte);
        quoted += escape;
      } else {
        quoted += static_cast<char>(byte);
      }
    }
    return quoted + "\"";
  }

  void Run(const std::string& command) const {
    const std::string line = "cd '" + directory_ + "' && " + command + " >/dev/null 2>&1";
    if (std::system(line.c_str()) != 0) {
      std::fprintf(stderr, "test set-up failed: %s\n", command.c_str());
      std::abort();
    }
  }

  void MakeCertificates() const {
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2";
    Run("openssl req -x509" + key +
        " -keyout authority.key -out authority.pem -subj '/CN=vy test authority'");
    Run("openssl req -x509" + key +
        " -keyout other-authority.key -out other-authority.pem -subj '/CN=vy other authority'");
    Run("openssl req" + key + " -keyout server.key -out server.csr -subj '/CN=127.0.0.1'");
    std::ofstream(directory_ + "/server.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                                                 "extendedKeyUsage=serverAuth\n";
    Run("openssl x509 -req -in server.csr -CA authority.pem -CAkey authority.key"
        " -CAcreateserial -days 2 -out server.pem -extfile server.ext");
    Run("mkdir authorities && cp authority.pem authorities/ && openssl rehash authorities");
  }

  void Start() {
    const std::string script =
        (std::filesystem::path(__FILE__).parent_path() / "../../tests/doubles/price_services.py")
            .lexically_normal()
            .string();
    // The double reads its standard input until the test program ends, and
    // then stops itself, even when the program dies; its own messages go to
    // a file, never into the pipes of a test harness.
    int output[2];
    int input[2];
    if (pipe2(output, O_CLOEXEC) != 0 || pipe2(input, O_CLOEXEC) != 0) std::abort();
    const int errors =
        open((directory_ + "/double.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    process_ = ChildProcess::Start({"python3", script, "--cert", directory_ + "/server.pem", "--key",
                                    directory_ + "/server.key", "--routes",
                                    directory_ + "/routes.json", "--log", directory_ + "/log",
                                    "--stats", directory_ + "/stats", "--timeline",
                                   directory_ + "/timeline"},
                                   nullptr, {input[0], output[1], errors});
    close(errors);
    close(output[1]);
    close(input[0]);
    input_ = input[1];
    std::string line;
    char byte;
    while (read(output[0], &byte, 1) == 1 && byte != '\n') line += byte;
    close(output[0]);
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) {
      std::fprintf(stderr, "the price services double did not start\n");
      std::abort();
    }
  }

  std::string directory_;
  ChildProcess process_;
  int input_ = -1;
  int port_ = 0;
};

// Sets (or, given null, unsets) one environment variable for its lifetime.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* previous = getenv(name)) {
      previous_ = previous;
      had_value_ = true;
    }
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (had_value_) {
      setenv(name_.c_str(), previous_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::string previous_;
  bool had_value_ = false;
};

// A loopback port on which nothing listens: bound, then let go.
inline int ClosedPort() {
  int socket_descriptor = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(socket_descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(socket_descriptor, reinterpret_cast<sockaddr*>(&address), &length);
  close(socket_descriptor);
  return ntohs(address.sin_port);
}

// Starts a program found on PATH, its output dropped, and waits until
// something accepts connections on the loopback `port`. The result is not
// running when the program could not be started or never listened.
inline ChildProcess SpawnUntilListening(const std::vector<std::string>& arguments, int port) {
  ChildProcess process = ChildProcess::Start(arguments);
  for (int attempt = 0; attempt < 100 && process.running(); ++attempt) {
    int socket_descriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected =
        connect(socket_descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(socket_descriptor);
    if (connected) return process;
    usleep(50000);
  }
  return ChildProcess();
}

// One double for the whole test program, started on first use and stopped
// when the program ends.
inline PriceServicesDouble& SharedDouble() {
  static PriceServicesDouble instance;
  return instance;
}

}  // namespace vy::prices::testing

#endif  // VY_PRICES_TEST_PRICE_SERVICES_H_
