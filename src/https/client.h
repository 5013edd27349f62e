#ifndef VY_HTTPS_CLIENT_H_
#define VY_HTTPS_CLIENT_H_

#include <functional>
#include <memory>
#include <string>

#include "base/error.h"
#include "https/transport.h"

namespace vy::https {

// An answer that arrived: its status code and the body as far as it could
// be read. `body_error` is set when the connection failed part-way through
// the body; `body` then holds the bytes that came before.
struct Answer {
  long status_code = 0;
  std::string body;
  Error body_error;
};

// Called once per request. Either `failure` is set and there is no answer,
// or `failure` is success and `answer` holds what the server sent.
using Done = std::function<void(const Error& failure, const Answer& answer)>;

// GET requests over HTTPS, all driven at once by one event loop on the
// calling thread. The system's HTTPS library is opened on the first Run(),
// not before, so a client that never runs costs nothing.
//
// Each request is one plain GET: no header, cookie or body of our own;
// redirects followed nine in a row at most; the server's certificate
// verified against the system's authorities, or those named by
// SSL_CERT_FILE and SSL_CERT_DIR; proxies taken from HTTPS_PROXY /
// https_proxy, with NO_PROXY / no_proxy reached directly; 30 seconds to set
// up a connection (TLS included) and no limit on waiting for the answer.
// HTTP/2 is used where the server offers it, with requests to the same
// server sharing one connection.
//
// A failed request is reported as `Get "<address>": <reason>`, where the
// address is the last redirect target after redirects (for the refused
// tenth redirect, where it pointed: "stopped after 10 redirects"). An
// address that cannot be used gives `parse "<address>": <reason>`. In both,
// the value of the "apikey" query key reads "xxxxx".
//
// The queue, the Run/Pause/Stop rules, the redirects and the failure texts
// are the client's own, the same on every system (client.cc). Each
// hop goes out on the system's HTTPS stack through a Transport
// (transport.h): libcurl on POSIX systems (transport_posix.cc),
// WinHTTP on Windows (transport_windows.cc).
//
// Not thread-safe: one thread queues, runs and receives the callbacks.
class Client {
 public:
  // On the system's own transport.
  Client();
  // On `transport` instead, such as a test's stand-in.
  explicit Client(std::unique_ptr<Transport> transport);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Queues a GET of `address`; it starts on the next Run().
  void Get(const std::string& address, Done done);

  // Runs every queued request at once, and those a Pause() left under
  // way, calling each one's `done` as it finishes. Returns when all have
  // finished, or when Pause() or Stop() was called.
  void Run();

  // For use inside a `done`: Run() returns as soon as that callback does,
  // and the requests still under way carry on at the next Run().
  void Pause();

  // For use inside a `done`: Run() returns as soon as that callback does,
  // and the requests still under way are dropped without their callbacks.
  void Stop();

 private:
  // The requests queued and under way, and the transport they go out on.
  class Requests;
  std::unique_ptr<Requests> requests_;
};

}  // namespace vy::https

#endif  // VY_HTTPS_CLIENT_H_
