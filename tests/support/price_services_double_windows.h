#ifndef VY_TESTS_SUPPORT_PRICE_SERVICES_DOUBLE_WINDOWS_H_
#define VY_TESTS_SUPPORT_PRICE_SERVICES_DOUBLE_WINDOWS_H_

// Through tests/support/price_services_double.h: the Windows side of the
// price services double. Under Wine a Windows program cannot start a Linux
// one and wait for it, so tests/windows/with_price_services.sh starts the
// double before the test program and stops it after; the program finds its
// directory (in Windows form) and port in two variables, and a third names
// a port on which nothing listens.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/environment.h"
#include "tests/support/system_api_windows.h"

namespace vy::test_support {

// What the runner found and started, from the variable `name`; a program
// started some other way stops here.
inline std::string FromTheRunner(const char* name) {
  const std::optional<std::string> value = TestEnvironmentValue(name);
  if (!value || value->empty()) {
    std::fprintf(stderr,
                 "no %s: run this program through tests/windows/with_price_services.sh, which "
                 "sets it\n",
                 name);
    std::abort();
  }
  return *value;
}

// The double that the runner started; it outlives the object.
class PriceServicesProcess {
 public:
  PriceServicesProcess()
      : directory_(FromTheRunner("VY_TEST_PRICE_SERVICES_DIRECTORY")),
        port_(std::atoi(FromTheRunner("VY_TEST_PRICE_SERVICES_PORT").c_str())) {}
  PriceServicesProcess(const PriceServicesProcess&) = delete;
  PriceServicesProcess& operator=(const PriceServicesProcess&) = delete;

  const std::string& directory() const { return directory_; }
  int port() const { return port_; }

 private:
  std::string directory_;
  int port_ = 0;
};

// A loopback port on which nothing listens, which the runner found.
inline int ClosedPort() { return std::atoi(FromTheRunner("VY_TEST_CLOSED_PORT").c_str()); }

// The words for the failures that the tests bring about, as they follow
// `Get "<address>": `, where a test must tell one from another: libcurl's,
// which the transport gives for WinHTTP's codes too.
inline std::string UnknownAuthorityReason() {
  return "SSL certificate problem: unable to get local issuer certificate";
}
// Whether `reason` is how a request to a server that never answers the
// handshake ends: by the client's own limit on the handshake. Wine 10
// gives the handshake up sooner by itself, as a failure of the secure
// channel.
inline bool IsStalledHandshakeReason(const std::string& reason) {
  return reason == "TLS handshake not done within 10 seconds" || reason == "SSL connect error";
}

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_PRICE_SERVICES_DOUBLE_WINDOWS_H_
