#ifndef VY_PRICES_TEST_PRICE_SERVICES_WINDOWS_H_
#define VY_PRICES_TEST_PRICE_SERVICES_WINDOWS_H_

// For tests only, through prices/test_price_services.h: the Windows side
// of the price services double. Under Wine a Windows program cannot start
// a Linux one and wait for it, so tests/windows/with_price_services.sh
// starts the double before the test program and stops it after; the
// program finds its directory (in Windows form) and port in two variables.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
// winsock2.h brings windows.h, which names its own ReplaceFile through a
// macro; vy's is meant wherever a test names it.
#undef ReplaceFile
// After windows.h, which it needs.
#include <winhttp.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/test_environment.h"
#include "platform/system_message_windows.h"

namespace vy::prices::testing {

inline constexpr char kDirectoryVariable[] = "VY_TEST_PRICE_SERVICES_DIRECTORY";
inline constexpr char kPortVariable[] = "VY_TEST_PRICE_SERVICES_PORT";

// The double that the runner started; it outlives the object.
class PriceServicesProcess {
 public:
  PriceServicesProcess() {
    const std::optional<std::string> directory = platform::TestEnvironmentValue(kDirectoryVariable);
    const std::optional<std::string> port = platform::TestEnvironmentValue(kPortVariable);
    if (directory) directory_ = *directory;
    if (port) port_ = std::atoi(port->c_str());
    if (directory_.empty() || port_ <= 0) {
      std::fprintf(stderr,
                   "no price services double: run this program through "
                   "tests/windows/with_price_services.sh, which sets %s and %s\n",
                   kDirectoryVariable, kPortVariable);
      std::abort();
    }
  }
  PriceServicesProcess(const PriceServicesProcess&) = delete;
  PriceServicesProcess& operator=(const PriceServicesProcess&) = delete;

  const std::string& directory() const { return directory_; }
  int port() const { return port_; }

 private:
  std::string directory_;
  int port_ = 0;
};

// A loopback port on which nothing listens: bound, then let go.
inline int ClosedPort() {
  WSADATA version;
  WSAStartup(MAKEWORD(2, 2), &version);
  const SOCKET handle = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int length = sizeof address;
  getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
  closesocket(handle);
  WSACleanup();
  return ntohs(address.sin_port);
}

// WinHTTP's words for the failures that the tests bring about, as they
// follow `Get "<address>": `: the system's texts for its error codes,
// which Wine has none for ("error 12029").
inline std::string RefusedConnectionReason(int /*port*/) {
  return platform::SystemMessage(ERROR_WINHTTP_CANNOT_CONNECT, L"winhttp.dll");
}
inline std::string UnknownAuthorityReason() {
  return platform::SystemMessage(static_cast<DWORD>(CERT_E_UNTRUSTEDROOT));
}

}  // namespace vy::prices::testing

#endif  // VY_PRICES_TEST_PRICE_SERVICES_WINDOWS_H_
