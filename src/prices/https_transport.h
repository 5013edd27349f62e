#ifndef VY_PRICES_HTTPS_TRANSPORT_H_
#define VY_PRICES_HTTPS_TRANSPORT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vy::prices {

// The client's number for one of its requests. Each hop of the request (its
// address, then each redirect target in turn) goes out under this number.
using RequestId = std::uint64_t;

// How a hop ended.
struct HopEnd {
  // "" when the answer came whole; otherwise the system's reason why the
  // hop failed, or why its body broke off after the headers.
  std::string failure;
  // With `failure`: the system's stack could make nothing of the address.
  bool unusable_address = false;
  // The address as the stack rewrote it, where a failure should name that
  // one (libcurl makes the path canonical, for one); "" for the one given.
  std::string rewritten_address;
  // The body as far as it came, once the listener has taken the headers.
  std::string body;
};

// What a transport reports of its hops, on the thread that called Start()
// or Wait(). The listener never calls back into the transport from here.
class HopListener {
 public:
  virtual ~HopListener() = default;

  // The answer's headers are in: its status and its Location header, ""
  // when there is none, either absolute or relative to the hop's address.
  // Returns whether the body is wanted; when not, the hop ends here and
  // nothing more is reported of it.
  virtual bool OnHeaders(RequestId request, long status, const std::string& location) = 0;

  // The hop is over; said once of each hop that neither End() nor
  // OnHeaders() ended first.
  virtual void OnEnd(RequestId request, HopEnd end) = 0;
};

// The system's own HTTPS stack, carrying for each request one hop at a time:
// a plain GET of one address, which neither follows redirects nor adds a
// header of its own, with the certificate, proxy, timeout and HTTP/2 rules
// that prices/https_client.h lists. The client above it keeps the queue,
// the redirect policy and the failure texts.
//
// Not thread-safe: the client's thread makes every call.
class HttpsTransport {
 public:
  virtual ~HttpsTransport() = default;

  // Readies the stack for `requests` more requests, opening it on first
  // use. Returns why it cannot be used, or "" when it can.
  virtual std::string Open(std::size_t requests) = 0;

  // Sends a GET of `address` as `request`'s next hop; the last one has
  // ended. A hop that cannot start is reported ended, perhaps before
  // Start() returns.
  virtual void Start(RequestId request, std::string address, HopListener* listener) = 0;

  // Waits for news of the hops under way, at least one of which there must
  // be, and reports it. Returns once some came, or after a short wait.
  virtual void Wait(HopListener* listener) = 0;

  // Ends `request`'s hop, if it has one, and reports nothing more of it.
  virtual void End(RequestId request) = 0;

  // The client's run is over with nothing left for later: the requests
  // started from now on are a new batch, unrelated to those before.
  virtual void EndBatch() = 0;
};

// The transport of the system the program is built for: libcurl on POSIX
// systems (https_transport_posix.cc), WinHTTP on Windows
// (https_transport_windows.cc).
std::unique_ptr<HttpsTransport> MakeSystemHttpsTransport();

}  // namespace vy::prices

#endif  // VY_PRICES_HTTPS_TRANSPORT_H_
