#ifndef VY_TESTS_SUPPORT_PRICE_SERVICES_DOUBLE_POSIX_H_
#define VY_TESTS_SUPPORT_PRICE_SERVICES_DOUBLE_POSIX_H_

// Through tests/support/price_services_double.h: the POSIX side of the
// price services double, which the test program starts as its own child,
// and what else the tests need of the system there.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process_posix.h"

namespace vy::test_support {

// The double, started in a fresh directory with fresh certificates, and
// stopped with its directory removed when the object ends.
class PriceServicesProcess {
 public:
  PriceServicesProcess() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vy-prices-XXXXXX").string();
    directory_ = mkdtemp(pattern.data());
    const std::string certificates = Script("make_certificates.sh");
    if (std::system(("bash '" + certificates + "' '" + directory_ + "'").c_str()) != 0) {
      std::fprintf(stderr, "test set-up failed: %s\n", certificates.c_str());
      std::abort();
    }
    Start();
  }
  ~PriceServicesProcess() {
    if (input_ >= 0) close(input_);
    process_ = ChildProcess();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  PriceServicesProcess(const PriceServicesProcess&) = delete;
  PriceServicesProcess& operator=(const PriceServicesProcess&) = delete;

  const std::string& directory() const { return directory_; }
  int port() const { return port_; }

 private:
  static std::string Script(const std::string& name) {
    return std::string(VY_TESTS_DIRECTORY) + "/doubles/" + name;
  }

  void Start() {
    // The double reads its standard input until the test program ends, and
    // then stops itself, even when the program dies; its own messages go to
    // a file, never into the pipes of a test harness.
    int output[2];
    int input[2];
    if (pipe2(output, O_CLOEXEC) != 0 || pipe2(input, O_CLOEXEC) != 0) std::abort();
    const int errors =
        open((directory_ + "/double.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    process_ = ChildProcess::Start({"python3", Script("price_services.py"), directory_}, nullptr,
                                   {input[0], output[1], errors});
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

// libcurl's words for the failures that the tests bring about, as they
// follow `Get "<address>": `, where a test must tell one from another.
inline std::string UnknownAuthorityReason() {
  return "SSL certificate problem: unable to get local issuer certificate";
}
// Whether `reason` is how a request to a server that never answers the
// handshake ends: by the client's own limit on the handshake.
inline bool IsStalledHandshakeReason(const std::string& reason) {
  return reason == "TLS handshake not done within 10 seconds";
}

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_PRICE_SERVICES_DOUBLE_POSIX_H_
