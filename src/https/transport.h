#ifndef VY_HTTPS_TRANSPORT_H_
#define VY_HTTPS_TRANSPORT_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/error.h"

namespace vy::https {

// The client's number for one of its requests. Each hop of the request (its
// address, then each redirect target in turn) goes out under this number.
using RequestId = std::uint64_t;

// The most of an answer's body that is read, counted after decompression.
// The services' answers are well under a kilobyte; a body that grows past
// this is a server sending what no price needs, and reading on would only
// let it take the machine's memory.
constexpr std::size_t kMostBodyBytes = std::size_t{1} << 20;

// How many hops the client lets one server have under way at once,
// whatever it speaks: as many as a client may open on one HTTP/2
// connection before the server's settings say otherwise, which servers
// commonly allow, so that over HTTP/2 they all share one connection; over
// HTTP/1.1, where a connection carries one at a time, each has its own.
// A report asks for every holding at once, and this keeps a wallet of
// thousands from becoming a storm of thousands of connections.
constexpr std::size_t kMostHopsPerServer = 100;

// Each hop's time to set up a connection of its own (name, TCP, any proxy
// tunnel and TLS), counted from when that setup starts; and, within that,
// its TLS handshake's, counted from when the handshake begins. A hop that
// waits for another's connection, or is sent on one already up, has no
// setup to time.
constexpr std::chrono::seconds kConnectionSetupLimit{30};
constexpr std::chrono::seconds kHandshakeLimit{10};

// How a hop ended.
struct HopEnd {
  // Success when the answer came whole; otherwise the system's reason why
  // the hop failed, or why its body broke off after the headers.
  Error failure;
  // With `failure`: the system's stack could make nothing of the address.
  bool unusable_address = false;
  // The body grew past kMostBodyBytes and was not read on; `failure` is
  // success, for this says it all, and `body` is empty.
  bool body_too_large = false;
  // The hop took longer than one of the limits above allows; `failure` is
  // success, for this says it all.
  enum class PassedLimit { kNone, kConnectionSetup, kHandshake };
  PassedLimit passed_limit = PassedLimit::kNone;
  // With `failure`: the hop's connection ended, or its stream was refused
  // or reset, before any of the answer came, so the server did not act on
  // the request (a GOAWAY past its stream, a reused connection the server
  // had closed): the client may send it again. The transport sends the
  // next hop to that server on a new connection, which the hops after it
  // share where they can.
  bool may_send_again = false;
  // The address as the stack rewrote it, where a failure should name that
  // one (libcurl makes the path canonical, for one); "" for the one given.
  std::string rewritten_address;
  // The body as far as it came, once the listener has taken the headers.
  std::string body;
};

// The headers of a hop's answer, as far as the client needs them.
struct HopHeaders {
  long status = 0;
  // The Location header, "" when there is none, either absolute or
  // relative to the hop's address.
  std::string location;
};

// What a transport reports of its hops, on the thread that called Start()
// or Wait(). The listener never calls back into the transport from here.
class HopListener {
 public:
  virtual ~HopListener() = default;

  // The answer's headers are in. Returns whether the body is wanted; when
  // not, the hop ends here and nothing more is reported of it.
  virtual bool OnHeaders(RequestId request, const HopHeaders& headers) = 0;

  // The hop is over; said once of each hop that neither End() nor
  // OnHeaders() ended first.
  virtual void OnEnd(RequestId request, HopEnd end) = 0;
};

// The system's own HTTPS stack, carrying for each request one hop at a time:
// a plain GET of one address, which neither follows redirects nor adds a
// header or cookie of its own, with the certificate, proxy, timeout and
// HTTP/2 rules that https/client.h lists. It holds each hop to
// kConnectionSetupLimit and kHandshakeLimit, reads no more of a body than
// kMostBodyBytes, and asks the system to probe idle connections (TCP
// keepalive), so that a server that vanished mid-answer ends the hop while
// one that is there but silent may keep it waiting. The client above it
// keeps the queue, how many hops each server gets at once, the redirect
// policy and the failure texts.
//
// Not thread-safe: the client's thread makes every call.
class Transport {
 public:
  virtual ~Transport() = default;

  // Readies the stack for up to `hops` hops under way at once, opening it
  // on first use. Fails with why it cannot be used.
  virtual Error Open(std::size_t hops) = 0;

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
// systems (transport_posix.cc), WinHTTP on Windows
// (transport_windows.cc).
std::unique_ptr<Transport> MakeSystemTransport();

}  // namespace vy::https

#endif  // VY_HTTPS_TRANSPORT_H_
