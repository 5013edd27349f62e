#ifndef VY_TESTS_SUPPORT_PRICE_SERVICES_DOUBLE_H_
#define VY_TESTS_SUPPORT_PRICE_SERVICES_DOUBLE_H_

// A local HTTPS stand-in for both price services
// (tests/doubles/price_services.py) on a free loopback port, with a test
// certificate authority made for this run, and the environment pointed at
// it: SSL_CERT_FILE names the test authority, and both base addresses name
// the double. Proxy settings are cleared so that nothing leaves loopback.
//
// The test steers the double through files in its directory: the routes
// it answers from, and the log, timeline and stats it keeps.

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/environment.h"
#include "tests/support/files.h"

// How the double comes to run beside the test program differs by system:
// on POSIX systems the program starts it, while under Wine the runner
// starts it for the program (tests/windows/with_price_services.sh).
#ifdef _WIN32
#include "tests/support/price_services_double_windows.h"
#else
#include "tests/support/price_services_double_posix.h"
#endif

namespace vy::test_support {

// One line of the double's timeline: a request arriving, or its answer
// about to be sent.
struct TimelineEvent {
  double seconds;      // on the monotonic clock
  std::string what;    // "arrived" or "answering"
  std::string target;  // path and query
};

// How the double answers one path.
struct Route {
  int status = 200;
  std::string body;
  int delay_ms = 0;
  int redirects = 0;       // redirects in a row before the answer
  bool cut_short = false;  // promises 100 bytes more than `body`, then hangs up
  std::string location;    // when set: a redirect there, and nothing else
  std::string set_cookie;  // when set: a Set-Cookie header with the answer
  int repeat = 1;          // `body` this many times over
  bool gzip = false;       // sent compressed, where the client accepts it
  bool endless = false;    // `body` over and over, for as long as anyone reads
  int hang_ups = 0;        // the first this many requests: the connection closed, unanswered
  int early_hints = 0;     // "103 Early Hints" this many times first; -1: for ever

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
  static Route RedirectTo(std::string location) {
    Route route;
    route.location = std::move(location);
    return route;
  }
  Route SettingCookie(std::string cookie) const {
    Route route = *this;
    route.set_cookie = std::move(cookie);
    return route;
  }
  Route Repeated(int times) const {
    Route route = *this;
    route.repeat = times;
    return route;
  }
  Route Compressed() const {
    Route route = *this;
    route.gzip = true;
    return route;
  }
  Route Endless() const {
    Route route = *this;
    route.endless = true;
    return route;
  }
  Route HangingUpFirst(int times) const {
    Route route = *this;
    route.hang_ups = times;
    return route;
  }
  Route AfterEarlyHints(int times) const {
    Route route = *this;
    route.early_hints = times;
    return route;
  }
};

// How many times longer the double waits than a route says. Delays order
// what a test sees against TLS handshakes, which take several times as
// long when the test runs under an emulator for another processor.
inline int DelayScale() { return std::getenv("VY_TEST_EMULATOR") != nullptr ? 4 : 1; }

class PriceServicesDouble {
 public:
  PriceServicesDouble() {
    SetRoutes({});
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy",
                             "NO_PROXY", "SSL_CERT_DIR"}) {
      SetTestEnvironmentValue(name, nullptr);
    }
    SetTestEnvironmentValue("SSL_CERT_FILE", AuthorityFile().c_str());
    SetTestEnvironmentValue("VY_FIAT_API_BASE_URL", BaseUrl().c_str());
    SetTestEnvironmentValue("VY_TICKER_API_BASE_URL", BaseUrl().c_str());
  }

  PriceServicesDouble(const PriceServicesDouble&) = delete;
  PriceServicesDouble& operator=(const PriceServicesDouble&) = delete;

  int port() const { return process_.port(); }
  std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port()); }
  const std::string& directory() const { return process_.directory(); }
  // The authority that signed the double's certificate.
  std::string AuthorityFile() const { return directory() + "/authority.pem"; }
  // A directory of authorities, hashed for lookup, holding the one above.
  std::string AuthorityDirectory() const { return directory() + "/authorities"; }
  // An authority that signed nothing the double shows.
  std::string OtherAuthorityFile() const { return directory() + "/other-authority.pem"; }

  // Replaces all routes and forgets the requests seen so far.
  void SetRoutes(const std::map<std::string, Route>& routes) {
    std::ostringstream json;
    json << "{";
    const char* separator = "";
    for (const auto& [path, route] : routes) {
      json << separator << '"' << JsonEscaped(path) << "\": {\"status\": " << route.status
           << ", \"body\": \"" << JsonEscaped(route.body)
           << "\", \"delay_ms\": " << route.delay_ms * DelayScale()
           << ", \"redirects\": " << route.redirects
           << ", \"cut_short\": " << (route.cut_short ? "true" : "false")
           << ", \"repeat\": " << route.repeat << ", \"gzip\": " << (route.gzip ? "true" : "false")
           << ", \"endless\": " << (route.endless ? "true" : "false")
           << ", \"hang_ups\": " << route.hang_ups << ", \"early_hints\": " << route.early_hints;
      if (!route.location.empty())
        json << ", \"location\": \"" << JsonEscaped(route.location) << '"';
      if (!route.set_cookie.empty()) {
        json << ", \"set_cookie\": \"" << JsonEscaped(route.set_cookie) << '"';
      }
      json << "}";
      separator = ", ";
    }
    json << "}";
    std::ofstream(directory() + "/routes.json", std::ios::trunc) << json.str();
    std::ofstream(directory() + "/log", std::ios::trunc).flush();
    std::ofstream(directory() + "/timeline", std::ios::trunc).flush();
    std::ofstream(directory() + "/cookies", std::ios::trunc).flush();
  }

  // The request targets (path and query) received since SetRoutes.
  std::vector<std::string> Requests() const {
    std::ifstream log(directory() + "/log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  // What happened since SetRoutes, in order.
  std::vector<TimelineEvent> Timeline() const {
    std::ifstream timeline(directory() + "/timeline");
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

  // "<target> <cookie>" for each request since SetRoutes that carried a
  // Cookie header.
  std::vector<std::string> CookiesSent() const {
    std::ifstream log(directory() + "/cookies");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  // The double's second port, where connections are taken and nothing is
  // ever said: a TLS handshake there stalls.
  int StallPort() const {
    std::ifstream file(directory() + "/stall_port");
    int port = 0;
    file >> port;
    return port;
  }

  // The most requests the double has been handling at one time since
  // SetRoutes.
  int MaximumInFlight() const {
    std::ifstream stats(directory() + "/stats");
    int maximum = 0;
    stats >> maximum;
    return maximum;
  }

 private:
  PriceServicesProcess process_;
};

// Whether `text` is the failure of a request to `address` that got no
// answer, or whose body broke off: `Get "<address>": ` and a reason. The reason is the HTTPS
// library's or the system's, in words of their own that change from one
// version to the next, so a test pins all but them.
inline bool IsFailedRequest(const std::string& text, const std::string& address) {
  const std::string form = "Get \"" + address + "\": ";
  return text.size() > form.size() && text.compare(0, form.size(), form) == 0;
}

// One double for the whole test program, started on first use and stopped
// when the program ends.
inline PriceServicesDouble& SharedDouble() {
  static PriceServicesDouble instance;
  return instance;
}

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_PRICE_SERVICES_DOUBLE_H_
