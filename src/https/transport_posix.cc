#include "https/transport.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii_case.h"
#include "https/address_text.h"
#include "https/curl_library.h"
#include "https/system_authorities_posix.h"
#include "platform/heap_prefault.h"

namespace vy::https {
namespace {

// libcurl does not always wake the loop when a transfer that waited for a
// connection to multiplex on may start, so the loop looks again at least
// this often; otherwise such transfers can sit idle for the whole wait.
// It is also how soon a handshake past its limit is noticed.
constexpr int kPollMilliseconds = 10;
// Heap that loading the library and making a first connection take, and
// what each hop under way takes besides: measured with libcurl 7.88 as
// about 0.7 MiB and 24 KiB, fragmentation included.
constexpr size_t kLibraryHeapBytes = size_t{1} << 20;
constexpr size_t kHopHeapBytes = size_t{24} << 10;
// A connection idle this long is probed, this often, and given up after
// this many probes go unanswered: a server that vanished mid-answer (its
// machine or the network gone, with nothing to say so) ends the wait after
// about a minute, where a server that is there and only slow never does.
constexpr int kKeepaliveIdleSeconds = 30;
constexpr int kKeepaliveIntervalSeconds = 10;
constexpr int kKeepaliveProbes = 3;
// The most connections to one server while every server under way is known
// to multiplex (HTTP/2), where one carries all its hops: the one in use,
// one that a GOAWAY ended and that finishes its streams, and the next. See
// LimitConnections().
constexpr long kFewConnections = 3;

using Clock = std::chrono::steady_clock;

// Turns on TCP keepalive for a new connection. A system that refuses an
// option still carries the request; only a dead peer is noticed later.
void ProbeWhenIdle(curl_socket_t socket) {
  const int on = 1;
  (void)setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  (void)setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepaliveIdleSeconds,
                   sizeof kKeepaliveIdleSeconds);
  (void)setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepaliveIntervalSeconds,
                   sizeof kKeepaliveIntervalSeconds);
  (void)setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &kKeepaliveProbes, sizeof kKeepaliveProbes);
}

// Holds back or lets go a connection's partial segments. libcurl writes
// each HTTP/2 request as a segment of its own, and TCP sends only about ten
// before the server's first acknowledgement; held while a burst of
// requests is written, they fill whole segments and all leave at once.
// TCP_CORK is Linux's alone; elsewhere the segments leave as written.
void HoldPartialSegments([[maybe_unused]] curl_socket_t socket, [[maybe_unused]] bool hold) {
#ifdef TCP_CORK
  const int value = hold ? 1 : 0;
  (void)setsockopt(socket, IPPROTO_TCP, TCP_CORK, &value, sizeof value);
#endif
}

// The status code of a status line ("HTTP/2 103", "HTTP/1.1 200 OK"), or 0
// where it has none.
long StatusOf(std::string_view line) {
  const size_t space = line.find(' ');
  if (space == std::string_view::npos || line.size() < space + 4) return 0;
  long status = 0;
  for (const char digit : line.substr(space + 1, 3)) {
    if (digit < '0' || digit > '9') return 0;
    status = status * 10 + (digit - '0');
  }
  return status;
}

// Whether a hop that failed this way, its connection up and no header of
// the answer in, left its request unread: its connection ended under it
// (a reused one the server had closed, one the server ended with a GOAWAY
// past its stream) or its stream alone was refused or reset. A GET is
// safe to send again then.
bool EndedUnanswered(CURLcode code) {
  switch (code) {
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return true;
    default:
      return false;
  }
}

// One request's transfer. Its easy handle carries every hop of the request,
// as it would if libcurl followed the redirects itself, so that what the
// handle keeps (its TLS sessions, for one) serves the next hop too.
struct Transfer {
  RequestId request = 0;
  std::string address;  // the hop's
  std::string server;   // the address's (ServerOf)
  CURL* easy = nullptr;
  std::string body;
  char error_buffer[CURL_ERROR_SIZE] = {};
  // Where the answer's headers stand. A failure after the final headers is
  // a failure to read the body, which the client treats apart from a hop
  // that got no answer; one before any header came may be sent again.
  bool answer_began = false;
  bool headers_complete = false;
  // The status of the response whose headers are coming: informational
  // ones (1xx) come before the final one, and never complete the headers.
  long status = 0;
  std::string location;
  // Set once the hop has a connection and is about to be sent.
  bool connected = false;
  // The sockets the handle has opened and that are still open: once it has
  // connected, its connection's, which libcurl does not tell while a
  // transfer runs.
  std::vector<curl_socket_t> sockets;
  // For a transfer held back for the first to its server: the connection
  // it was released to share, while it waits to be sent on it.
  curl_socket_t shared_connection = CURL_SOCKET_BAD;
  bool released = false;
  // What the answer's status line says the connection speaks: 1 for
  // HTTP/1.x, 2 for HTTP/2 or later, 0 before it came.
  int major_version = 0;
  // When a TLS handshake for the hop began, if one did.
  std::optional<Clock::time_point> handshake_began;
  // The hop goes out on a new connection, not on one already open.
  bool fresh_connection = false;
  // How many times, when it started, its server's connection had been
  // left (CurlTransport::LeaveConnection).
  int connections_left = 0;
  // The body went past kMostBodyBytes, and reading it stopped there.
  bool body_too_large = false;

  void BeginHop(std::string hop_address) {
    address = std::move(hop_address);
    server = ServerOf(address);
    body.clear();
    error_buffer[0] = '\0';
    answer_began = false;
    headers_complete = false;
    status = 0;
    location.clear();
    connected = false;
    sockets.clear();
    shared_connection = CURL_SOCKET_BAD;
    released = false;
    major_version = 0;
    handshake_began.reset();
    fresh_connection = false;
    body_too_large = false;
  }

  static int OnConnected(void* user, char*, char*, int, int) {
    static_cast<Transfer*>(user)->connected = true;
    return CURL_PREREQFUNC_OK;
  }

  static int OnSocketOpened(void* user, curl_socket_t socket, curlsocktype) {
    static_cast<Transfer*>(user)->sockets.push_back(socket);
    ProbeWhenIdle(socket);
    return CURL_SOCKOPT_OK;
  }

  // Called as the TLS library is readied for a handshake, once the
  // connection (and any proxy's tunnel) is up; a proxy's own TLS comes
  // first, so the last call marks the server's handshake.
  static CURLcode OnHandshakeBeginning(CURL*, void*, void* user) {
    static_cast<Transfer*>(user)->handshake_began = Clock::now();
    return CURLE_OK;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->body.size() + size * count > kMostBodyBytes) {
      // Less than was given makes libcurl end the transfer at once.
      transfer->body_too_large = true;
      return 0;
    }
    transfer->body.append(data, size * count);
    return size * count;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    constexpr std::string_view kLocation = "location:";
    transfer->answer_began = true;
    if (StartsWithIgnoringAsciiCase(line, "HTTP/")) {
      transfer->headers_complete = false;
      transfer->location.clear();
      transfer->status = StatusOf(line);
      transfer->major_version = StartsWithIgnoringAsciiCase(line, "HTTP/1") ? 1 : 2;
    } else if (StartsWithIgnoringAsciiCase(line, kLocation)) {
      std::string_view value = line.substr(kLocation.size());
      value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
      value = value.substr(0, value.find_last_not_of(" \t\r\n") + 1);
      transfer->location = std::string(value);
    } else if (line == "\r\n" || line == "\n") {
      transfer->headers_complete = transfer->status >= 200;
    }
    return size * count;
  }
};

class CurlTransport final : public Transport {
 public:
  ~CurlTransport() override;

  // Loads libcurl on first use, once the heap it will take is in memory.
  Error Open(size_t hops) override;
  // Holds the hop back while the first transfer to its server has yet to
  // connect.
  void Start(RequestId request, std::string address, HopListener* listener) override;
  void Wait(HopListener* listener) override;
  void End(RequestId request) override;
  // The first to a server goes alone, and the rest wait for its connection.
  // A new batch sends its own first transfer to each server.
  void EndBatch() override {
    first_to_server_.clear();
    servers_left_.clear();
  }

 private:
  // Adds the transfer to the loop, with what is left of its time to set up
  // a connection; null when it could not be started, in which case its end
  // has been reported with the reason.
  Transfer* AddToLoop(std::unique_ptr<Transfer> transfer, HopListener* listener);
  // The options that stay the same from hop to hop.
  void SetOptions(Transfer* transfer);
  // Starts the transfers held back for a server once the first one to it
  // has a connection, or has ended; true if it started any.
  bool ReleaseHeldBack(HopListener* listener);
  // Ends each hop whose TLS handshake has taken longer than it may.
  void EndLongHandshakes(HopListener* listener);
  // Decides which authorities the transfers trust (authorities_), or
  // fails saying there are none to trust.
  Error ChooseAuthorities(const CurlLibrary* library);
  // Lets libcurl do what it can without waiting. The requests it writes on
  // a connection shared by released transfers leave together, as one
  // flight, once it is done.
  CURLMcode Perform();
  // Sets how many connections libcurl may open to one server: one for each
  // hop where a server may take one request at a time on a connection, but
  // only a few while every server under way is known to multiplex.
  void LimitConnections();
  static int OnSocketClosing(void* transport, curl_socket_t socket);
  // Tells the listener what the finished transfer's hop came to.
  void Report(Transfer* finished, CURLcode code, HopListener* listener);
  // The transfer's hop ended unanswered with its connection, which may be
  // gone or going: the next hop to its server sets up a new one alone, and
  // the rest wait to share that one, as at the start of a batch; unless a
  // hop that started after it has left the connection already.
  void LeaveConnection(const Transfer& transfer);
  // Takes the transfer out of the loop (it must be in it) and frees it.
  void Free(Transfer* transfer);
  // Frees a transfer that is not in the loop.
  void Discard(Transfer* transfer);
  // The transfer has left the loop: those held back for it need wait no
  // more.
  void Forget(const Transfer* transfer);
  // The loop itself broke down: every transfer still under way or held
  // back ends with `reason`.
  void FailAll(const std::string& reason, HopListener* listener);

  const CurlLibrary* library_ = nullptr;
  CURLM* multi_ = nullptr;
  // The authorities every transfer trusts, when the library is to be told;
  // chosen once, when the library is loaded.
  Authorities authorities_;
  std::vector<std::unique_ptr<Transfer>> running_;
  // Per server (scheme, host and port): the first transfer of this batch,
  // and the ones waiting for it to connect, so that they can share its
  // connection when the server multiplexes. The first is null once it ended.
  std::map<std::string, Transfer*> first_to_server_;
  std::map<std::string, std::vector<std::unique_ptr<Transfer>>> held_back_;
  // Servers whose connection a hop left unanswered, until a new first
  // transfer to them starts on a new connection.
  std::set<std::string> servers_left_;
  // Per server, how many times a hop left its connection so.
  std::map<std::string, int> connections_left_;
  // Per server: whether its answers came over a connection that
  // multiplexes. A server yet to answer is not in it.
  std::map<std::string, bool> multiplexes_;
  // The limit libcurl was last given, 0 before the first.
  long most_host_connections_ = 0;
  // Transfers out of the loop between a redirect and the request's next hop.
  std::map<RequestId, std::unique_ptr<Transfer>> between_hops_;
};

CurlTransport::~CurlTransport() {
  for (auto& transfer : running_) Free(transfer.get());
  for (auto& [server, waiting] : held_back_) {
    for (auto& transfer : waiting) Discard(transfer.get());
  }
  for (auto& [request, transfer] : between_hops_) Discard(transfer.get());
  if (multi_ != nullptr) library_->multi_cleanup(multi_);
}

Error CurlTransport::ChooseAuthorities(const CurlLibrary* library) {
  // The same names the TLS library itself reads, so one setting serves
  // every program on the machine.
  const auto setting = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
  };
  authorities_ = {setting("SSL_CERT_FILE"), setting("SSL_CERT_DIR")};
  if (authorities_.found()) return CheckNamedAuthorities(authorities_);
  // A library built for one distribution knows where that one keeps them;
  // one built into vy knows no place, and vy runs on any distribution.
  const curl_version_info_data* version = library->version_info(CURLVERSION_NOW);
  if (version->age >= CURLVERSION_SEVENTH &&
      (version->cainfo != nullptr || version->capath != nullptr)) {
    return Error();
  }
  authorities_ = FindSystemAuthorities();
  return authorities_.found() ? Error() : Error::Failure(kNoSystemAuthorities);
}

Error CurlTransport::Open(size_t hops) {
  // Only a speed-up: where the heap cannot be filled in ahead, pages fault
  // in as they are touched.
  (void)platform::PrefaultHeap(hops * kHopHeapBytes +
                               (library_ == nullptr ? kLibraryHeapBytes : 0));
  if (library_ == nullptr) {
    const CurlLibrary* library = nullptr;
    if (Error error = LoadCurlLibrary(&library); !error.ok()) return error;
    if (Error error = ChooseAuthorities(library); !error.ok()) return error;
    library_ = library;
  }
  if (multi_ == nullptr) {
    multi_ = library_->multi_init();
    if (multi_ == nullptr) return Error::Failure("cannot start the HTTPS client");
    library_->multi_setopt(multi_, CURLMOPT_PIPELINING, long{CURLPIPE_MULTIPLEX});
    // The client gives a server no more hops at once than one HTTP/2
    // connection carries, so libcurl never opens a second for want of
    // streams; where the server takes one request at a time on a
    // connection, each hop has one of its own, and none waits in
    // libcurl's queue for another's to come free.
    library_->multi_setopt(multi_, CURLMOPT_MAX_CONCURRENT_STREAMS, long{kMostHopsPerServer});
  }
  return Error();
}

void CurlTransport::Start(RequestId request, std::string address, HopListener* listener) {
  std::unique_ptr<Transfer> transfer;
  if (auto parked = between_hops_.find(request); parked != between_hops_.end()) {
    transfer = std::move(parked->second);
    between_hops_.erase(parked);
  } else {
    transfer = std::make_unique<Transfer>();
    transfer->request = request;
  }
  transfer->BeginHop(std::move(address));
  // Every request started at once would each open a connection before any
  // could learn that the server multiplexes; so the first request to a
  // server goes alone, and the rest follow once it has connected.
  const std::string server = transfer->server;
  transfer->connections_left = connections_left_[server];
  auto first = first_to_server_.find(server);
  if (first == first_to_server_.end()) {
    transfer->fresh_connection = servers_left_.erase(server) > 0;
    Transfer* started = AddToLoop(std::move(transfer), listener);
    first_to_server_[server] = started;
  } else if (first->second != nullptr && !first->second->connected) {
    held_back_[server].push_back(std::move(transfer));
  } else {
    AddToLoop(std::move(transfer), listener);
  }
}

Transfer* CurlTransport::AddToLoop(std::unique_ptr<Transfer> transfer, HopListener* listener) {
  if (transfer->easy == nullptr) {
    transfer->easy = library_->easy_init();
    if (transfer->easy == nullptr) {
      HopEnd end;
      end.failure = Error::Failure("cannot start a request");
      listener->OnEnd(transfer->request, std::move(end));
      return nullptr;
    }
    SetOptions(transfer.get());
  }
  library_->easy_setopt(transfer->easy, CURLOPT_FRESH_CONNECT,
                        long{transfer->fresh_connection ? 1 : 0});
  library_->easy_setopt(transfer->easy, CURLOPT_URL, transfer->address.c_str());
  if (CURLMcode code = library_->multi_add_handle(multi_, transfer->easy); code != CURLM_OK) {
    Discard(transfer.get());
    HopEnd end;
    end.failure = Error::Failure(library_->multi_strerror(code));
    listener->OnEnd(transfer->request, std::move(end));
    return nullptr;
  }
  running_.push_back(std::move(transfer));
  return running_.back().get();
}

void CurlTransport::SetOptions(Transfer* transfer) {
  CURL* easy = transfer->easy;
  const auto set = [&](CURLoption option, auto value) {
    return library_->easy_setopt(easy, option, value);
  };
  set(CURLOPT_ERRORBUFFER, transfer->error_buffer);
  set(CURLOPT_NOSIGNAL, 1L);
  // libcurl counts it from when the transfer is added, which is when the
  // client lets the hop set up a connection of its own, if it needs one.
  set(CURLOPT_CONNECTTIMEOUT_MS, long{std::chrono::milliseconds(kConnectionSetupLimit).count()});
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  // The proxy's own answer to CONNECT must not pass for the server's.
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // Any encoding the library can expand; the body arrives expanded.
  set(CURLOPT_ACCEPT_ENCODING, "");
  // A library without HTTP/2 refuses these two; HTTP/1.1 then serves.
  set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_2TLS});
  set(CURLOPT_PIPEWAIT, 1L);
  if (!authorities_.file.empty()) set(CURLOPT_CAINFO, authorities_.file.c_str());
  if (!authorities_.directory.empty()) set(CURLOPT_CAPATH, authorities_.directory.c_str());
  void* user = transfer;
  set(CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  set(CURLOPT_WRITEDATA, user);
  set(CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  set(CURLOPT_HEADERDATA, user);
  set(CURLOPT_PREREQFUNCTION, &Transfer::OnConnected);
  set(CURLOPT_PREREQDATA, user);
  set(CURLOPT_SOCKOPTFUNCTION, &Transfer::OnSocketOpened);
  set(CURLOPT_SOCKOPTDATA, user);
  // A TLS library that cannot say when a handshake begins leaves the
  // handshake to the limit on setting up the whole connection.
  set(CURLOPT_SSL_CTX_FUNCTION, &Transfer::OnHandshakeBeginning);
  set(CURLOPT_SSL_CTX_DATA, user);
  // A connection may close long after the transfer that opened it is
  // gone, so the closing is told to the transport.
  set(CURLOPT_CLOSESOCKETFUNCTION, &CurlTransport::OnSocketClosing);
  set(CURLOPT_CLOSESOCKETDATA, static_cast<void*>(this));
}

void CurlTransport::Wait(HopListener* listener) {
  bool reported = false;
  for (;;) {
    const CURLMcode code = Perform();
    if (code != CURLM_OK) return FailAll(library_->multi_strerror(code), listener);
    int messages_left = 0;
    while (CURLMsg* message = library_->multi_info_read(multi_, &messages_left)) {
      if (message->msg != CURLMSG_DONE) continue;
      auto found = std::find_if(running_.begin(), running_.end(), [&](const auto& transfer) {
        return transfer->easy == message->easy_handle;
      });
      if (found == running_.end()) continue;
      Report(found->get(), message->data.result, listener);
      reported = true;
    }
    EndLongHandshakes(listener);
    if (running_.empty() && held_back_.empty()) return;
    // Transfers whose server's first connection is now up go out on this
    // turn of the loop, not after the next wait; each release shortens a
    // server's list, so the turns are few.
    if (ReleaseHeldBack(listener)) continue;
    if (reported) return;
    int ready = 0;
    library_->multi_poll(multi_, nullptr, 0, kPollMilliseconds, &ready);
    return;
  }
}

bool CurlTransport::ReleaseHeldBack(HopListener* listener) {
  bool released = false;
  for (auto server = held_back_.begin(); server != held_back_.end();) {
    const auto found = first_to_server_.find(server->first);
    const Transfer* first = found != first_to_server_.end() ? found->second : nullptr;
    if (first != nullptr && !first->connected) {
      ++server;
      continue;
    }
    std::vector<std::unique_ptr<Transfer>> waiting = std::move(server->second);
    server = held_back_.erase(server);
    // The connection is known for certain only when the first one's handle
    // has a single socket open.
    const curl_socket_t connection =
        first != nullptr && first->sockets.size() == 1 ? first->sockets.front() : CURL_SOCKET_BAD;
    for (auto& transfer : waiting) {
      transfer->shared_connection = connection;
      transfer->released = true;
      AddToLoop(std::move(transfer), listener);
    }
    released = true;
  }
  return released;
}

void CurlTransport::EndLongHandshakes(HopListener* listener) {
  const Clock::time_point now = Clock::now();
  std::vector<RequestId> ended;
  for (const auto& transfer : running_) {
    if (!transfer->connected && transfer->handshake_began.has_value() &&
        now - *transfer->handshake_began >= kHandshakeLimit) {
      ended.push_back(transfer->request);
    }
  }
  for (const RequestId request : ended) {
    End(request);
    HopEnd end;
    end.passed_limit = HopEnd::PassedLimit::kHandshake;
    listener->OnEnd(request, std::move(end));
  }
}

void CurlTransport::LimitConnections() {
  // When a server ends an HTTP/2 connection (a GOAWAY, as servers send
  // after so many requests), libcurl sends the streams it left unprocessed
  // again by itself, each on a new connection of its own unless it must
  // wait for one to come free, and the client cannot hold them back. So
  // while all the servers under way multiplex, few may be open: the
  // streams then wait, and share the one new connection.
  // A server is known to multiplex as soon as a transfer released to share
  // its first connection is sent on it, and to take one request at a time
  // as soon as one opens a connection of its own instead, long before any
  // answer. Once known to multiplex, only an answer over HTTP/1.1 says
  // otherwise: the transfers libcurl sends again open new connections.
  for (const auto& transfer : running_) {
    if (transfer->major_version == 1) {
      multiplexes_[transfer->server] = false;
      continue;
    }
    if (multiplexes_.contains(transfer->server)) continue;
    if (transfer->released && !transfer->sockets.empty()) {
      multiplexes_[transfer->server] = false;
    } else if (transfer->major_version == 2 || (transfer->released && transfer->connected)) {
      multiplexes_[transfer->server] = true;
    }
  }
  // A server yet to be known has its first transfer alone under way, which
  // needs no more; the transfers released after it may each need one.
  bool one_each = false;
  for (const auto& transfer : running_) {
    const auto known = multiplexes_.find(transfer->server);
    if (known == multiplexes_.end() ? transfer->released : !known->second) {
      one_each = true;
      break;
    }
  }
  const long most = one_each ? long{kMostHopsPerServer} : kFewConnections;
  if (most == most_host_connections_) return;
  library_->multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, most);
  most_host_connections_ = most;
}

CURLMcode CurlTransport::Perform() {
  LimitConnections();
  // Held only for the length of this call, so that nothing is ever kept
  // back for later, whatever becomes of the connection meanwhile.
  std::vector<curl_socket_t> held;
  for (const auto& transfer : running_) {
    const curl_socket_t connection = transfer->shared_connection;
    if (connection == CURL_SOCKET_BAD || transfer->connected) continue;
    if (std::find(held.begin(), held.end(), connection) != held.end()) continue;
    HoldPartialSegments(connection, true);
    held.push_back(connection);
  }
  int still_running = 0;
  const CURLMcode code = library_->multi_perform(multi_, &still_running);
  for (const curl_socket_t connection : held) HoldPartialSegments(connection, false);
  return code;
}

int CurlTransport::OnSocketClosing(void* transport, curl_socket_t socket) {
  for (auto& transfer : static_cast<CurlTransport*>(transport)->running_) {
    std::erase(transfer->sockets, socket);
  }
  return close(socket);
}

void CurlTransport::Report(Transfer* finished, CURLcode code, HopListener* listener) {
  auto found = std::find_if(running_.begin(), running_.end(),
                            [&](const auto& transfer) { return transfer.get() == finished; });
  std::unique_ptr<Transfer> transfer = std::move(*found);
  running_.erase(found);
  Forget(transfer.get());
  library_->multi_remove_handle(multi_, transfer->easy);
  const RequestId request = transfer->request;
  CURL* easy = transfer->easy;
  HopEnd end;
  if (code != CURLE_OK) {
    end.failure = Error::Failure(transfer->error_buffer[0] != '\0' ? transfer->error_buffer
                                                                   : library_->easy_strerror(code));
  }
  if (code == CURLE_OK || transfer->headers_complete) {
    HopHeaders headers;
    library_->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &headers.status);
    // libcurl works out where a redirect points only for a transfer that
    // completed; a redirect whose body broke off is followed all the same,
    // by its Location as sent.
    char* target = nullptr;
    library_->easy_getinfo(easy, CURLINFO_REDIRECT_URL, &target);
    headers.location = target != nullptr ? target : transfer->location;
    if (!listener->OnHeaders(request, headers)) {
      between_hops_[request] = std::move(transfer);
      return;
    }
    if (transfer->body_too_large) {
      end = HopEnd();
      end.body_too_large = true;
    } else {
      end.body = std::move(transfer->body);
    }
  } else if (code == CURLE_URL_MALFORMAT) {
    end.unusable_address = true;
  } else if (transfer->connected && !transfer->answer_began && EndedUnanswered(code)) {
    end.may_send_again = true;
    LeaveConnection(*transfer);
  } else {
    char* effective = nullptr;
    library_->easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    if (effective != nullptr && transfer->address != effective) end.rewritten_address = effective;
  }
  Discard(transfer.get());
  listener->OnEnd(request, std::move(end));
}

void CurlTransport::LeaveConnection(const Transfer& transfer) {
  const std::string& server = transfer.server;
  // Those that had started before the connection was last left follow the
  // hops that left it, onto the new one.
  if (transfer.connections_left != connections_left_[server]) return;
  const auto first = first_to_server_.find(server);
  // Those still waiting for the first connection to be set up wait on.
  if (first != first_to_server_.end() && first->second != nullptr && !first->second->connected) {
    return;
  }
  if (first != first_to_server_.end()) first_to_server_.erase(first);
  servers_left_.insert(server);
  ++connections_left_[server];
}

void CurlTransport::End(RequestId request) {
  if (auto parked = between_hops_.find(request); parked != between_hops_.end()) {
    Discard(parked->second.get());
    between_hops_.erase(parked);
    return;
  }
  auto running = std::find_if(running_.begin(), running_.end(),
                              [&](const auto& transfer) { return transfer->request == request; });
  if (running != running_.end()) {
    Forget(running->get());
    Free(running->get());
    running_.erase(running);
    return;
  }
  for (auto& [server, waiting] : held_back_) {
    std::erase_if(waiting, [&](const auto& transfer) {
      if (transfer->request != request) return false;
      Discard(transfer.get());
      return true;
    });
  }
  std::erase_if(held_back_, [](const auto& server) { return server.second.empty(); });
}

void CurlTransport::Free(Transfer* transfer) {
  library_->multi_remove_handle(multi_, transfer->easy);
  Discard(transfer);
}

void CurlTransport::Discard(Transfer* transfer) {
  if (transfer->easy != nullptr) library_->easy_cleanup(transfer->easy);
  transfer->easy = nullptr;
}

void CurlTransport::Forget(const Transfer* transfer) {
  for (auto& [server, first] : first_to_server_) {
    if (first == transfer) first = nullptr;
  }
}

void CurlTransport::FailAll(const std::string& reason, HopListener* listener) {
  std::vector<std::unique_ptr<Transfer>> failed = std::move(running_);
  running_.clear();
  for (auto& transfer : failed) {
    Forget(transfer.get());
    Free(transfer.get());
  }
  for (auto& [server, waiting] : held_back_) {
    for (auto& transfer : waiting) {
      Discard(transfer.get());
      failed.push_back(std::move(transfer));
    }
  }
  held_back_.clear();
  for (auto& transfer : failed) {
    HopEnd end;
    end.failure = Error::Failure(reason);
    listener->OnEnd(transfer->request, std::move(end));
  }
}

}  // namespace

std::unique_ptr<Transport> MakeSystemTransport() { return std::make_unique<CurlTransport>(); }

}  // namespace vy::https
