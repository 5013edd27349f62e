#include "https/transport.h"

#include <windows.h>

// After windows.h, which they need.
#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cwchar>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "https/address_text.h"
#include "https/proxy_text.h"
#include "https/trusted_roots_windows.h"
#include "https/winhttp_errors_windows.h"
#include "platform/environment_windows.h"
#include "platform/system_message_windows.h"
#include "platform/wide_text_windows.h"

namespace vy::https {
namespace {

constexpr int kConnectTimeoutMilliseconds =
    std::chrono::milliseconds(kConnectionSetupLimit).count();
constexpr DWORD kReadBytes = 64 << 10;
// Under Wine, how many exchanges one server may have under way at once
// (see RunsUnderWine()).
constexpr size_t kMostExchangesPerServerUnderWine = 6;
// TCP keepalive for a session's connections (Windows 10 2004 and later;
// older systems, and Wine, refuse it and keep their own): a connection idle
// this long is probed this often, so that a server that vanished
// mid-answer ends the wait, where one that is there and only slow never
// does. Windows gives up after ten unanswered probes.
#ifndef WINHTTP_OPTION_TCP_KEEPALIVE
#define WINHTTP_OPTION_TCP_KEEPALIVE 152
#endif
constexpr ULONG kKeepaliveIdleMilliseconds = 30000;
constexpr ULONG kKeepaliveIntervalMilliseconds = 10000;
// mstcpip.h's tcp_keepalive, which would need winsock2.h before windows.h.
struct TcpKeepalive {
  ULONG onoff;
  ULONG keepalivetime;
  ULONG keepaliveinterval;
};

using Clock = std::chrono::steady_clock;

// Whether WinHTTP is Wine's. It tells of a connection only once its TLS
// handshake is done (CONNECTED_TO_SERVER comes just before
// SENDING_REQUEST), so that nothing tells the handshake's start from the
// TCP connect's; and each of its requests under way has a thread of its
// own that keeps a processor busy while it waits for the answer, so that a
// hundred at once starve each other's handshakes.
bool RunsUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string ReadEnvironment(const std::string& name) {
  return platform::EnvironmentValue(platform::Widen(name).c_str());
}

struct Exchange;

// What a WinHTTP thread hands to the loop: one callback's news.
struct Event {
  Exchange* exchange;
  DWORD status;
  DWORD value;  // bytes read, or the error code
};

// Where WinHTTP's threads leave news for the loop. Every exchange's
// callbacks share it, and they may come after the transport has gone (a
// handle that was slow to close); by then it is shut and drops what comes.
class Mailbox {
 public:
  // Called on WinHTTP's threads. The news is out once the lock is let go,
  // and nothing here is touched after that.
  void Post(const Event& event) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (shut_) return;
    events_.push_back(event);
    arrived_.notify_one();
  }

  // The next news, or false when none came before `deadline`.
  bool Next(Event* event, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> hold(mutex_);
    if (!arrived_.wait_until(hold, deadline, [&] { return !events_.empty(); })) return false;
    *event = events_.front();
    events_.pop_front();
    return true;
  }

  void Shut() {
    std::lock_guard<std::mutex> hold(mutex_);
    shut_ = true;
    events_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Event> events_;  // GUARDED_BY(mutex_)
  bool shut_ = false;         // GUARDED_BY(mutex_)
};

// One hop of a request: a GET of one address and its answer, on WinHTTP
// handles of its own. Its callbacks may come on WinHTTP's threads until
// the handle has closed, so WinHTTP holds a share of the exchange until
// then (the handle's context), besides the transport's. What the
// callbacks touch is the exchange's own or shared.
struct Exchange {
  std::shared_ptr<Mailbox> mailbox;
  RequestId request = 0;
  std::string server;  // the address's (ServerOf)
  bool ended = false;  // the loop's alone
  std::wstring host;
  // What its failures name.
  HopPlace place;
  HINTERNET connection = nullptr;
  HINTERNET handle = nullptr;
  std::atomic<bool> closed{false};
  std::shared_ptr<const TrustedRoots> roots;
  // Set on a WinHTTP thread when the server's certificate was refused.
  Error refusal;
  bool headers_complete = false;
  std::string body;
  std::vector<char> buffer;
  // The body's length as the headers announce it, when they do for the
  // bytes as read (no Content-Encoding); -1 otherwise.
  long long announced_length = -1;
  // When this exchange began to set up a connection of its own, and to
  // shake hands on it, if it did; all the loop's alone. One that is sent
  // on a connection already set up does neither. The time it took to
  // resolve the server's name counts too, but not any wait after it for
  // one of WinHTTP's connections to the server to come free.
  std::optional<Clock::time_point> setup_began;
  std::optional<Clock::time_point> handshake_began;
  Clock::duration resolving_took{};
  bool sending = false;
  // Under Wine, the proxy's credentials are among the request's headers
  // until its tunnel is up; set before sending, then a WinHTTP thread's.
  bool authorization_to_take_off = false;
  // The proxy's challenge was answered once.
  bool proxy_challenge_answered = false;
  // The handle's context value: WinHTTP's share of the exchange.
  DWORD_PTR context = 0;

  // Once only, whichever thread comes first.
  void Close() {
    if (!closed.exchange(true)) WinHttpCloseHandle(handle);
  }
};

// WinHTTP calls back on threads of its own; the callbacks only queue what
// happened, and Wait() acts on it on the client's thread, so that the
// client hears of it there, as with libcurl.
class WinHttpTransport final : public Transport {
 public:
  ~WinHttpTransport() override;

  // Opens the session on first use, with the proxy the environment names.
  Error Open(size_t requests) override;
  // Holds the hop back while its server has as many exchanges under way as
  // it may.
  void Start(RequestId request, std::string address, HopListener* listener) override;
  // Acts on the next news that WinHTTP's threads left in the mailbox, or
  // on a hop that has taken too long to set up its connection, and starts
  // the hops held back that now have room.
  void Wait(HopListener* listener) override {
    Event event;
    if (mailbox_->Next(&event, NextDeadline())) Handle(event, listener);
    EndOverdueExchanges(listener);
    StartWaiting(listener);
  }
  void End(RequestId request) override;
  // WinHTTP shares connections by itself, batch or not.
  void EndBatch() override {}

 private:
  static void CALLBACK OnCallback(HINTERNET handle, DWORD_PTR context, DWORD status, void* info,
                                  DWORD length);
  void Handle(const Event& event, HopListener* listener);
  // Sends the hop at once, on an exchange of its own.
  void StartExchange(RequestId request, const std::string& address, HopListener* listener);
  void StartWaiting(HopListener* listener);
  size_t UnderWay(const std::string& server) const;
  // When the first exchange still setting up its connection runs out of
  // time, or never.
  Clock::time_point NextDeadline() const;
  void EndOverdueExchanges(HopListener* listener);
  void OnHeaders(Exchange* exchange, HopListener* listener);
  // Sends the request again, answering its proxy's challenge, if it may.
  bool AnswerProxyChallenge(Exchange* exchange);
  static long long AnnouncedLength(HINTERNET handle);
  static Error ShortBodyFailure(const Exchange& exchange);
  void Read(Exchange* exchange, HopListener* listener);
  // Closes the exchange's handles; nothing more is reported of it.
  void Close(Exchange* exchange);
  // Ends the exchange and reports how.
  void Report(Exchange* exchange, HopEnd end, HopListener* listener);
  // A refused certificate, when there was one, is why anything failed
  // after, and such a request is never sent again.
  void Fail(Exchange* exchange, Error failure, HopListener* listener, bool may_send_again = false);
  // Fails the exchange for WinHTTP's error `code`, in libcurl's words.
  void Fail(Exchange* exchange, DWORD code, HopListener* listener);

  const std::shared_ptr<const TrustedRoots> roots_ = std::make_shared<const TrustedRoots>();
  const std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
  HINTERNET session_ = nullptr;
  // The proxy the environment names, "" for none, and the hosts it exempts.
  std::string proxy_;
  std::string exemptions_;
  // Its user and password, for its challenge.
  std::wstring proxy_user_;
  std::wstring proxy_password_;
  std::wstring proxy_authorization_;
  const bool under_wine_ = RunsUnderWine();
  // How many exchanges one server may have under way; the hops past it
  // wait in `waiting_`, in the order they came.
  const size_t most_per_server_ =
      under_wine_ ? kMostExchangesPerServerUnderWine : kMostHopsPerServer;
  struct WaitingHop {
    RequestId request;
    std::string address;
  };
  std::map<std::string, std::deque<WaitingHop>> waiting_;
  // Every exchange that went out, until the transport ends.
  std::vector<std::shared_ptr<Exchange>> exchanges_;
  // Each request's exchange under way.
  std::map<RequestId, Exchange*> current_;
  int open_handles_ = 0;
};

WinHttpTransport::~WinHttpTransport() {
  while (!current_.empty()) Close(current_.begin()->second);
  // A handle that has not reported its closing within a few seconds is
  // left to it: its exchange and the mailbox live on with its callbacks.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (open_handles_ > 0) {
    Event event;
    if (!mailbox_->Next(&event, deadline)) break;
    if (event.status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) --open_handles_;
  }
  mailbox_->Shut();
  if (session_ != nullptr) WinHttpCloseHandle(session_);
}

Error WinHttpTransport::Open(size_t /*hops*/) {
  if (session_ != nullptr) return Error();
  const std::string proxy = ProxySetting("https_proxy", ReadEnvironment);
  std::wstring proxy_name;
  std::wstring bypass;
  if (!proxy.empty()) {
    // WinHTTP takes "host:port", and its own form of the exemptions; the
    // credentials go to each request (Start()).
    proxy_ = ProxyHostAndPort(proxy);
    exemptions_ = ProxySetting("no_proxy", ReadEnvironment);
    proxy_name = platform::Widen(proxy_);
    bypass = platform::Widen(BypassList(exemptions_));
    const ProxyCredentials credentials = CredentialsOfProxy(proxy);
    proxy_user_ = platform::Widen(credentials.user);
    proxy_password_ = platform::Widen(credentials.password);
    proxy_authorization_ = platform::Widen(BasicAuthorization(credentials));
  }
  session_ = WinHttpOpen(
      L"", proxy.empty() ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY,
      proxy.empty() ? WINHTTP_NO_PROXY_NAME : proxy_name.c_str(),
      bypass.empty() ? WINHTTP_NO_PROXY_BYPASS : bypass.c_str(), WINHTTP_FLAG_ASYNC);
  if (session_ == nullptr) return Error::Failure(WinHttpFailureText(GetLastError(), HopPlace()));
  // 30 seconds to resolve, connect and shake hands; no limit on the answer.
  // The loop holds each exchange to its own limits besides (Wait()), since
  // WinHTTP's count from other moments.
  WinHttpSetTimeouts(session_, kConnectTimeoutMilliseconds, kConnectTimeoutMilliseconds,
                     kConnectTimeoutMilliseconds, 0);
  // As many connections to one server as the client lets it have requests
  // under way, so that none of those waits for a connection here, where
  // no limit of the client's could tell a wait from a stall.
  DWORD connections = kMostHopsPerServer;
  WinHttpSetOption(session_, WINHTTP_OPTION_MAX_CONNS_PER_SERVER, &connections, sizeof connections);
  WinHttpSetOption(session_, WINHTTP_OPTION_MAX_CONNS_PER_1_0_SERVER, &connections,
                   sizeof connections);
  TcpKeepalive keepalive = {1, kKeepaliveIdleMilliseconds, kKeepaliveIntervalMilliseconds};
  WinHttpSetOption(session_, WINHTTP_OPTION_TCP_KEEPALIVE, &keepalive, sizeof keepalive);
  // Where the system offers HTTP/2 it is used; where it refuses the
  // option, as Wine does, HTTP/1.1 serves. WinHTTP keeps its sockets to
  // itself, so unlike on Linux the requests that share a connection leave
  // as it writes them: nothing here can hold them for one flight.
  DWORD protocols = WINHTTP_PROTOCOL_FLAG_HTTP2;
  WinHttpSetOption(session_, WINHTTP_OPTION_ENABLE_HTTP_PROTOCOL, &protocols, sizeof protocols);
  DWORD decompression = WINHTTP_DECOMPRESSION_FLAG_ALL;
  WinHttpSetOption(session_, WINHTTP_OPTION_DECOMPRESSION, &decompression, sizeof decompression);
  // The client follows redirects itself, so that the tenth can be refused
  // with its target named.
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  WinHttpSetOption(session_, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
  return Error();
}

void WinHttpTransport::Start(RequestId request, std::string address, HopListener* listener) {
  const std::string server = ServerOf(address);
  if (UnderWay(server) >= most_per_server_) {
    waiting_[server].push_back({request, std::move(address)});
    return;
  }
  StartExchange(request, address, listener);
}

size_t WinHttpTransport::UnderWay(const std::string& server) const {
  return static_cast<size_t>(
      std::count_if(current_.begin(), current_.end(),
                    [&](const auto& entry) { return entry.second->server == server; }));
}

void WinHttpTransport::StartWaiting(HopListener* listener) {
  for (auto server = waiting_.begin(); server != waiting_.end();) {
    while (!server->second.empty() && UnderWay(server->first) < most_per_server_) {
      WaitingHop hop = std::move(server->second.front());
      server->second.pop_front();
      StartExchange(hop.request, hop.address, listener);
    }
    server = server->second.empty() ? waiting_.erase(server) : std::next(server);
  }
}

void WinHttpTransport::End(RequestId request) {
  if (auto found = current_.find(request); found != current_.end()) return Close(found->second);
  for (auto& [server, hops] : waiting_) {
    std::erase_if(hops, [&](const WaitingHop& hop) { return hop.request == request; });
  }
}

void WinHttpTransport::StartExchange(RequestId request, const std::string& address,
                                     HopListener* listener) {
  const std::wstring wide_address = platform::Widen(address);
  URL_COMPONENTS parts = {};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide_address.c_str(), 0, 0, &parts) ||
      (parts.nScheme != INTERNET_SCHEME_HTTPS && parts.nScheme != INTERNET_SCHEME_HTTP)) {
    HopEnd end;
    end.failure = Error::Failure(WinHttpFailureText(ERROR_WINHTTP_UNRECOGNIZED_SCHEME, HopPlace()));
    end.unusable_address = true;
    return listener->OnEnd(request, std::move(end));
  }
  exchanges_.push_back(std::make_shared<Exchange>());
  Exchange* exchange = exchanges_.back().get();
  exchange->mailbox = mailbox_;
  exchange->request = request;
  exchange->server = ServerOf(address);
  current_[request] = exchange;
  exchange->host.assign(parts.lpszHostName, parts.dwHostNameLength);
  exchange->place.host = platform::Narrow(exchange->host);
  exchange->place.port = std::to_string(parts.nPort);
  const bool proxied = !proxy_.empty() && !IsExemptFromProxy(exchange->place.host, exemptions_);
  if (proxied) {
    const size_t colon = proxy_.rfind(':');
    const bool has_port =
        colon != std::string::npos && proxy_.find(']', colon) == std::string::npos;
    exchange->place.proxy_host = proxy_.substr(0, has_port ? colon : std::string::npos);
    // WinHTTP's own default, where the setting names no port.
    exchange->place.proxy_port = has_port ? proxy_.substr(colon + 1) : "80";
  }
  const std::wstring path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                            std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  exchange->connection = WinHttpConnect(session_, exchange->host.c_str(), parts.nPort, 0);
  if (exchange->connection == nullptr) {
    return Fail(exchange, GetLastError(), listener);
  }
  exchange->handle =
      WinHttpOpenRequest(exchange->connection, L"GET", path.empty() ? L"/" : path.c_str(), nullptr,
                         WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                         parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
  if (exchange->handle == nullptr) return Fail(exchange, GetLastError(), listener);
  ++open_handles_;
  // WinHTTP keeps the cookies a server sets and sends them back; nothing
  // of one answer may reach another request.
  DWORD features = WINHTTP_DISABLE_COOKIES;
  WinHttpSetOption(exchange->handle, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features);
  if (proxied && !proxy_user_.empty()) {
    // For WinHTTP to answer the proxy's challenge with; never sent to the
    // server itself.
    WinHttpSetOption(exchange->handle, WINHTTP_OPTION_PROXY_USERNAME, proxy_user_.data(),
                     static_cast<DWORD>(proxy_user_.size()));
    WinHttpSetOption(exchange->handle, WINHTTP_OPTION_PROXY_PASSWORD, proxy_password_.data(),
                     static_cast<DWORD>(proxy_password_.size()));
    if (under_wine_) {
      // Wine's WinHTTP answers no challenge to its CONNECT, and sends on it
      // the request's own headers; so the credentials go as a header, taken
      // off once the tunnel is up (OnCallback), before the request itself
      // is written. A connection kept for another request would carry that
      // one with no CONNECT, and the header to the server: none is kept.
      const std::wstring header = L"Proxy-Authorization: " + proxy_authorization_;
      WinHttpAddRequestHeaders(exchange->handle, header.c_str(), static_cast<DWORD>(-1),
                               WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE);
      DWORD no_keep_alive = WINHTTP_DISABLE_KEEP_ALIVE;
      WinHttpSetOption(exchange->handle, WINHTTP_OPTION_DISABLE_FEATURE, &no_keep_alive,
                       sizeof no_keep_alive);
      exchange->authorization_to_take_off = true;
    }
  }
  if (roots_->given()) {
    // The roots given replace the system's: WinHTTP's own checks let the
    // certificate through, and OnCallback checks it before anything is sent.
    DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
    WinHttpSetOption(exchange->handle, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
    exchange->roots = roots_;
  }
  // WinHTTP's share of the exchange, given up in the handle's last
  // callback. Set before anything is sent, so that the closing callback
  // carries it even when sending fails at once.
  DWORD_PTR context = reinterpret_cast<DWORD_PTR>(new std::shared_ptr<Exchange>(exchanges_.back()));
  WinHttpSetOption(exchange->handle, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
  exchange->context = context;
  WinHttpSetStatusCallback(
      exchange->handle, &WinHttpTransport::OnCallback,
      WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_RESOLVE_NAME |
          WINHTTP_CALLBACK_FLAG_CONNECT_TO_SERVER | WINHTTP_CALLBACK_FLAG_SEND_REQUEST |
          WINHTTP_CALLBACK_FLAG_HANDLES | WINHTTP_CALLBACK_FLAG_SECURE_FAILURE,
      0);
  if (!WinHttpSendRequest(exchange->handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                          WINHTTP_NO_REQUEST_DATA, 0, 0, context)) {
    Fail(exchange, GetLastError(), listener);
  }
}

void CALLBACK WinHttpTransport::OnCallback(HINTERNET handle, DWORD_PTR context, DWORD status,
                                           void* info, DWORD length) {
  auto* share = reinterpret_cast<std::shared_ptr<Exchange>*>(context);
  if (share == nullptr) return;
  Exchange* exchange = share->get();
  if (status == WINHTTP_CALLBACK_STATUS_SENDING_REQUEST) {
    // The handshake is done and nothing is sent yet: the last moment to
    // refuse a server whose certificate the given roots do not vouch for.
    if (exchange->roots != nullptr) {
      exchange->refusal = exchange->roots->Check(handle, exchange->host);
      if (!exchange->refusal.ok()) exchange->Close();
    }
  }
  if (status == WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER &&
      exchange->authorization_to_take_off) {
    // The tunnel is up (Wine tells only then) and the request not yet
    // written: the proxy's credentials must not reach the server. Should
    // they stay, the request is given up unsent.
    exchange->authorization_to_take_off = false;
    WinHttpAddRequestHeaders(handle, L"Proxy-Authorization:", static_cast<DWORD>(-1),
                             WINHTTP_ADDREQ_FLAG_REPLACE);
    DWORD size = 0;
    if (WinHttpQueryHeaders(handle,
                            WINHTTP_QUERY_PROXY_AUTHORIZATION | WINHTTP_QUERY_FLAG_REQUEST_HEADERS,
                            WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                            WINHTTP_NO_HEADER_INDEX) ||
        GetLastError() != ERROR_WINHTTP_HEADER_NOT_FOUND) {
      exchange->refusal = Error::Failure("cannot keep the proxy's credentials from the server");
      exchange->Close();
    }
  }
  if (status == WINHTTP_CALLBACK_STATUS_SECURE_FAILURE && exchange->refusal.ok()) {
    // WinHTTP's own check refused the certificate; the request fails with
    // ERROR_WINHTTP_SECURE_FAILURE after, which says nothing of why. With
    // roots given, theirs is the check that a chain fails first, as it
    // would with OpenSSL, before any date.
    if (exchange->roots != nullptr)
      exchange->refusal = exchange->roots->Check(handle, exchange->host);
    if (exchange->refusal.ok()) {
      const CERT_CONTEXT* server = nullptr;
      DWORD size = sizeof server;
      if (!WinHttpQueryOption(handle, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &server, &size)) {
        server = nullptr;
      }
      exchange->refusal =
          Error::Failure(SecureFailureText(*static_cast<DWORD*>(info), server, exchange->place));
      if (server != nullptr) CertFreeCertificateContext(server);
    }
  }
  DWORD value = 0;
  if (status == WINHTTP_CALLBACK_STATUS_READ_COMPLETE) value = length;
  if (status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR) {
    value = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError;
  }
  exchange->mailbox->Post({exchange, status, value});
  // No callback for this handle comes after its closing.
  if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) delete share;
}

void WinHttpTransport::Handle(const Event& event, HopListener* listener) {
  Exchange* exchange = event.exchange;
  if (event.status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
    --open_handles_;
    // Closed on a WinHTTP thread, for a refused certificate, with no
    // other news of it.
    if (!exchange->ended && !exchange->refusal.ok()) Fail(exchange, exchange->refusal, listener);
    return;
  }
  if (exchange->ended) return;  // news of a closed exchange
  switch (event.status) {
    case WINHTTP_CALLBACK_STATUS_RESOLVING_NAME:
      exchange->setup_began = Clock::now();
      break;
    case WINHTTP_CALLBACK_STATUS_NAME_RESOLVED:
      // Until it connects, it may be waiting for a connection to come free.
      if (exchange->setup_began.has_value()) {
        exchange->resolving_took = Clock::now() - *exchange->setup_began;
        exchange->setup_began.reset();
      }
      break;
    case WINHTTP_CALLBACK_STATUS_CONNECTING_TO_SERVER:
      exchange->setup_began = Clock::now() - exchange->resolving_took;
      // Where the handshake's start goes unseen, the whole connection
      // setup from here is held to the handshake's limit: on loopback, as
      // in the tests, the TCP connect takes next to nothing of it.
      if (under_wine_) exchange->handshake_began = Clock::now();
      break;
    case WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER:
      if (!under_wine_) exchange->handshake_began = Clock::now();
      break;
    case WINHTTP_CALLBACK_STATUS_SENDING_REQUEST:
      exchange->sending = true;
      break;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
      if (!WinHttpReceiveResponse(exchange->handle, nullptr)) {
        Fail(exchange, GetLastError(), listener);
      }
      break;
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      OnHeaders(exchange, listener);
      break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      exchange->body.append(exchange->buffer.data(), event.value);
      if (exchange->body.size() > kMostBodyBytes) {
        HopEnd end;
        end.body_too_large = true;
        Report(exchange, std::move(end), listener);
      } else if (event.value == 0) {
        HopEnd end;
        end.failure = ShortBodyFailure(*exchange);
        end.body = std::move(exchange->body);
        Report(exchange, std::move(end), listener);
      } else {
        Read(exchange, listener);
      }
      break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      if (exchange->headers_complete && exchange->refusal.ok()) {
        HopEnd end;
        end.failure = Error::Failure(WinHttpFailureText(event.value, exchange->place));
        end.body = std::move(exchange->body);
        Report(exchange, std::move(end), listener);
      } else {
        Fail(exchange, event.value, listener);
      }
      break;
    default:
      break;
  }
}

Clock::time_point WinHttpTransport::NextDeadline() const {
  Clock::time_point deadline = Clock::time_point::max();
  for (const auto& [request, exchange] : current_) {
    if (exchange->sending) continue;
    if (exchange->setup_began.has_value()) {
      deadline = std::min(deadline, *exchange->setup_began + kConnectionSetupLimit);
    }
    if (exchange->handshake_began.has_value()) {
      deadline = std::min(deadline, *exchange->handshake_began + kHandshakeLimit);
    }
  }
  return deadline;
}

void WinHttpTransport::EndOverdueExchanges(HopListener* listener) {
  const Clock::time_point now = Clock::now();
  std::vector<std::pair<Exchange*, HopEnd::PassedLimit>> overdue;
  for (const auto& [request, exchange] : current_) {
    if (exchange->sending) continue;
    if (exchange->setup_began.has_value() &&
        now >= *exchange->setup_began + kConnectionSetupLimit) {
      overdue.emplace_back(exchange, HopEnd::PassedLimit::kConnectionSetup);
    } else if (exchange->handshake_began.has_value() &&
               now >= *exchange->handshake_began + kHandshakeLimit) {
      overdue.emplace_back(exchange, HopEnd::PassedLimit::kHandshake);
    }
  }
  for (const auto& [exchange, limit] : overdue) {
    HopEnd end;
    end.passed_limit = limit;
    Report(exchange, std::move(end), listener);
  }
}

void WinHttpTransport::OnHeaders(Exchange* exchange, HopListener* listener) {
  HopHeaders headers;
  DWORD status = 0;
  DWORD size = sizeof status;
  WinHttpQueryHeaders(exchange->handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                      WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
  headers.status = static_cast<long>(status);
  if (status == HTTP_STATUS_PROXY_AUTH_REQ && !exchange->place.proxy_host.empty()) {
    // The proxy refused the tunnel, and WinHTTP hands on its answer as if
    // it were the server's. Its challenge is answered once, with the
    // credentials its address gave, by the scheme it asks for; then the
    // request fails in libcurl's words.
    if (AnswerProxyChallenge(exchange)) return;
    return Fail(exchange, Error::Failure("CONNECT tunnel failed, response 407"), listener);
  }
  std::wstring location(4096, L'\0');
  DWORD location_bytes = static_cast<DWORD>(location.size() * sizeof(wchar_t));
  if (WinHttpQueryHeaders(exchange->handle, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                          location.data(), &location_bytes, WINHTTP_NO_HEADER_INDEX)) {
    location.resize(location_bytes / sizeof(wchar_t));
  } else {
    location.clear();
  }
  headers.location = platform::Narrow(location);
  if (!listener->OnHeaders(exchange->request, headers)) return Close(exchange);
  exchange->headers_complete = true;
  exchange->announced_length = AnnouncedLength(exchange->handle);
  Read(exchange, listener);
}

bool WinHttpTransport::AnswerProxyChallenge(Exchange* exchange) {
  if (exchange->proxy_challenge_answered || proxy_user_.empty()) return false;
  exchange->proxy_challenge_answered = true;
  DWORD schemes = 0;
  DWORD first = 0;
  DWORD target = 0;
  if (!WinHttpQueryAuthSchemes(exchange->handle, &schemes, &first, &target) ||
      target != WINHTTP_AUTH_TARGET_PROXY) {
    return false;
  }
  // The strongest it offers that works by a user and password.
  DWORD scheme = 0;
  for (DWORD offered : {WINHTTP_AUTH_SCHEME_NEGOTIATE, WINHTTP_AUTH_SCHEME_NTLM,
                        WINHTTP_AUTH_SCHEME_DIGEST, WINHTTP_AUTH_SCHEME_BASIC}) {
    if ((schemes & offered) != 0) {
      scheme = offered;
      break;
    }
  }
  return scheme != 0 &&
         WinHttpSetCredentials(exchange->handle, WINHTTP_AUTH_TARGET_PROXY, scheme,
                               proxy_user_.c_str(), proxy_password_.c_str(), nullptr) &&
         WinHttpSendRequest(exchange->handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            WINHTTP_NO_REQUEST_DATA, 0, 0, exchange->context) != FALSE;
}

long long WinHttpTransport::AnnouncedLength(HINTERNET handle) {
  DWORD size = 0;
  if (WinHttpQueryHeaders(handle, WINHTTP_QUERY_CONTENT_ENCODING, WINHTTP_HEADER_NAME_BY_INDEX,
                          WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX) ||
      GetLastError() != ERROR_WINHTTP_HEADER_NOT_FOUND) {
    return -1;  // decoded as it is read, so its length is not the one announced
  }
  wchar_t text[32] = {};
  size = sizeof text;
  if (!WinHttpQueryHeaders(handle, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text,
                           &size, WINHTTP_NO_HEADER_INDEX)) {
    return -1;
  }
  wchar_t* end = nullptr;
  const long long length = std::wcstoll(text, &end, 10);
  return end != text && *end == L'\0' && length >= 0 ? length : -1;
}

// Some WinHTTPs (Wine's) end a body at a closed connection as if it were
// whole; libcurl's words for it, so that both systems say the same.
Error WinHttpTransport::ShortBodyFailure(const Exchange& exchange) {
  const long long received = static_cast<long long>(exchange.body.size());
  if (exchange.announced_length < 0 || received >= exchange.announced_length) return Error();
  return Error::Failure("transfer closed with " +
                        std::to_string(exchange.announced_length - received) +
                        " bytes remaining to read");
}

void WinHttpTransport::Read(Exchange* exchange, HopListener* listener) {
  exchange->buffer.resize(kReadBytes);
  if (!WinHttpReadData(exchange->handle, exchange->buffer.data(), kReadBytes, nullptr)) {
    HopEnd end;
    end.failure = Error::Failure(WinHttpFailureText(GetLastError(), exchange->place));
    end.body = std::move(exchange->body);
    Report(exchange, std::move(end), listener);
  }
}

void WinHttpTransport::Close(Exchange* exchange) {
  if (exchange->handle != nullptr) exchange->Close();
  if (exchange->connection != nullptr) {
    WinHttpCloseHandle(exchange->connection);
    exchange->connection = nullptr;
  }
  exchange->ended = true;
  if (auto found = current_.find(exchange->request);
      found != current_.end() && found->second == exchange) {
    current_.erase(found);
  }
}

void WinHttpTransport::Report(Exchange* exchange, HopEnd end, HopListener* listener) {
  Close(exchange);
  listener->OnEnd(exchange->request, std::move(end));
}

void WinHttpTransport::Fail(Exchange* exchange, DWORD code, HopListener* listener) {
  // The request went out and its connection broke, or the server closed
  // it, before any answer: the server did not act on it.
  const bool may_send_again =
      exchange->sending && !exchange->headers_complete &&
      (code == ERROR_WINHTTP_CONNECTION_ERROR || code == ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
  Fail(exchange, Error::Failure(WinHttpFailureText(code, exchange->place)), listener,
       may_send_again);
}

void WinHttpTransport::Fail(Exchange* exchange, Error failure, HopListener* listener,
                            bool may_send_again) {
  HopEnd end;
  if (exchange->refusal.ok()) {
    end.failure = std::move(failure);
    end.may_send_again = may_send_again;
  } else {
    end.failure = exchange->refusal;
  }
  Report(exchange, std::move(end), listener);
}

}  // namespace

std::unique_ptr<Transport> MakeSystemTransport() { return std::make_unique<WinHttpTransport>(); }

}  // namespace vy::https
