#include "prices/https_client.h"

#include <windows.h>

// After windows.h, which they need.
#include <wincrypt.h>
#include <winhttp.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cwchar>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/environment_windows.h"
#include "platform/system_message_windows.h"
#include "platform/wide_text_windows.h"
#include "prices/address_text.h"
#include "prices/proxy_text.h"
#include "prices/trusted_roots_windows.h"

namespace vy::prices {
namespace {

constexpr int kMaximumRedirects = 9;
constexpr int kConnectTimeoutMilliseconds = 30000;
constexpr DWORD kReadBytes = 64 << 10;

bool IsRedirectStatus(DWORD status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// WinHTTP's own message for one of its error codes, as the system words it.
std::string WinHttpMessage(DWORD code) { return platform::SystemMessage(code, L"winhttp.dll"); }

std::string ReadEnvironment(const std::string& name) {
  return platform::EnvironmentValue(platform::Widen(name).c_str());
}

struct Hop;

// What a WinHTTP thread hands to the loop: one callback's news.
struct Event {
  Hop* hop;
  DWORD status;
  DWORD value;  // bytes read, or the error code
};

// Where WinHTTP's threads leave news for the loop. Every hop's callbacks
// share it, and they may come after the transport has gone (a handle
// that was slow to close); by then it is shut and drops what comes.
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

// One GET, from its queueing to its callback, across its redirects.
struct Request {
  std::string address;  // the current one, after any redirects
  HttpsDone done;
  int redirects = 0;
  Hop* hop = nullptr;    // the connection of the current address
  bool counted = false;  // among the requests that Run() waits for
  bool finished = false;
};

// One address of a request, with its own WinHTTP handles. Its callbacks
// may come on WinHTTP's threads until the handle has closed, so WinHTTP
// holds a share of the hop until then (the handle's context), besides the
// transport's. What the callbacks touch is the hop's own or shared.
struct Hop {
  std::shared_ptr<Mailbox> mailbox;
  Request* request = nullptr;  // the loop's alone
  std::wstring host;
  HINTERNET connection = nullptr;
  HINTERNET handle = nullptr;
  std::atomic<bool> closed{false};
  std::shared_ptr<const TrustedRoots> roots;
  // Set on a WinHTTP thread when the server's certificate was refused.
  std::string refusal;
  DWORD status = 0;
  bool headers_complete = false;
  std::string body;
  std::vector<char> buffer;
  // The body's length as the headers announce it, when they do for the
  // bytes as read (no Content-Encoding); -1 otherwise.
  long long announced_length = -1;

  // Once only, whichever thread comes first.
  void Close() {
    if (!closed.exchange(true)) WinHttpCloseHandle(handle);
  }
};

}  // namespace

// WinHTTP calls back on threads of its own; the callbacks only queue what
// happened, and Run() acts on it on the calling thread, so that the
// requests' `done` callbacks all run there, as with libcurl.
class HttpsClient::Transport {
 public:
  Transport() = default;
  ~Transport() {
    DropAll();
    // A handle that has not reported its closing within a few seconds is
    // left to it: its hop and the mailbox live on with its callbacks.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (open_handles_ > 0) {
      Event event;
      if (!mailbox_->Next(&event, deadline)) break;
      Handle(event);
    }
    mailbox_->Shut();
    if (session_ != nullptr) WinHttpCloseHandle(session_);
  }

  void Get(const std::string& address, HttpsDone done) {
    auto request = std::make_unique<Request>();
    request->address = address;
    request->done = std::move(done);
    queued_.push_back(std::move(request));
  }

  void Run() {
    stopped_ = false;
    paused_ = false;
    std::string open_failure;
    if (!queued_.empty() && session_ == nullptr) open_failure = OpenSession();
    std::vector<std::unique_ptr<Request>> queued = std::move(queued_);
    queued_.clear();
    for (auto& request : queued) {
      if (stopped_ || paused_) {
        queued_.push_back(std::move(request));
        continue;
      }
      Request* started = request.get();
      requests_.push_back(std::move(request));
      if (std::string fault = AddressFault(started->address); !fault.empty()) {
        Fail(started, "parse", fault);
      } else if (session_ == nullptr) {
        Fail(started, "Get", open_failure);
      } else {
        ++running_;
        started->counted = true;
        Send(started);
      }
    }
    while (!stopped_ && !paused_ && running_ > 0) {
      Event event;
      mailbox_->Next(&event, std::chrono::steady_clock::time_point::max());
      Handle(event);
    }
    if (stopped_) DropAll();
  }

  void Pause() { paused_ = true; }
  void Stop() { stopped_ = true; }

 private:
  std::string OpenSession() {
    const std::string proxy = ProxySetting("https_proxy", ReadEnvironment);
    std::wstring proxy_name;
    std::wstring bypass;
    if (!proxy.empty()) {
      // WinHTTP takes "host:port", and its own form of the exemptions.
      proxy_name = platform::Widen(ProxyHostAndPort(proxy));
      bypass = platform::Widen(BypassList(ProxySetting("no_proxy", ReadEnvironment)));
    }
    session_ = WinHttpOpen(
        L"", proxy.empty() ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY,
        proxy.empty() ? WINHTTP_NO_PROXY_NAME : proxy_name.c_str(),
        bypass.empty() ? WINHTTP_NO_PROXY_BYPASS : bypass.c_str(), WINHTTP_FLAG_ASYNC);
    if (session_ == nullptr) return WinHttpMessage(GetLastError());
    // 30 seconds to resolve, connect and shake hands; no limit on the answer.
    WinHttpSetTimeouts(session_, kConnectTimeoutMilliseconds, kConnectTimeoutMilliseconds,
                       kConnectTimeoutMilliseconds, 0);
    // Where the system offers HTTP/2 it is used; where it refuses the
    // option, as Wine does, HTTP/1.1 serves.
    DWORD protocols = WINHTTP_PROTOCOL_FLAG_HTTP2;
    WinHttpSetOption(session_, WINHTTP_OPTION_ENABLE_HTTP_PROTOCOL, &protocols, sizeof protocols);
    DWORD decompression = WINHTTP_DECOMPRESSION_FLAG_ALL;
    WinHttpSetOption(session_, WINHTTP_OPTION_DECOMPRESSION, &decompression, sizeof decompression);
    // Redirects are followed here, so that the tenth can be refused with
    // its target named.
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(session_, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    return "";
  }

  // Opens and sends a hop for `request->address`; a failure to do so
  // finishes the request.
  void Send(Request* request) {
    const std::wstring address = platform::Widen(request->address);
    URL_COMPONENTS parts = {};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(address.c_str(), 0, 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTPS && parts.nScheme != INTERNET_SCHEME_HTTP)) {
      return Fail(request, "parse", WinHttpMessage(ERROR_WINHTTP_UNRECOGNIZED_SCHEME));
    }
    hops_.push_back(std::make_shared<Hop>());
    Hop* hop = hops_.back().get();
    hop->mailbox = mailbox_;
    hop->request = request;
    request->hop = hop;
    hop->host.assign(parts.lpszHostName, parts.dwHostNameLength);
    const std::wstring path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                              std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    hop->connection = WinHttpConnect(session_, hop->host.c_str(), parts.nPort, 0);
    if (hop->connection == nullptr) return Fail(request, "Get", WinHttpMessage(GetLastError()));
    hop->handle =
        WinHttpOpenRequest(hop->connection, L"GET", path.empty() ? L"/" : path.c_str(), nullptr,
                           WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                           parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
    if (hop->handle == nullptr) return Fail(request, "Get", WinHttpMessage(GetLastError()));
    ++open_handles_;
    if (roots_->given()) {
      // The roots given replace the system's: WinHTTP's own checks let the
      // certificate through, and OnCallback checks it before anything is sent.
      DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
      WinHttpSetOption(hop->handle, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
      hop->roots = roots_;
    }
    // WinHTTP's share of the hop, given up in the handle's last callback.
    // Set before anything is sent, so that the closing callback carries it
    // even when sending fails at once.
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(new std::shared_ptr<Hop>(hops_.back()));
    WinHttpSetOption(hop->handle, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
    WinHttpSetStatusCallback(hop->handle, &Transport::OnCallback,
                             WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS |
                                 WINHTTP_CALLBACK_FLAG_SEND_REQUEST | WINHTTP_CALLBACK_FLAG_HANDLES,
                             0);
    if (!WinHttpSendRequest(hop->handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                            0, 0, context)) {
      Fail(request, "Get", WinHttpMessage(GetLastError()));
    }
  }

  static void CALLBACK OnCallback(HINTERNET handle, DWORD_PTR context, DWORD status, void* info,
                                  DWORD length) {
    auto* share = reinterpret_cast<std::shared_ptr<Hop>*>(context);
    if (share == nullptr) return;
    Hop* hop = share->get();
    if (status == WINHTTP_CALLBACK_STATUS_SENDING_REQUEST) {
      // The handshake is done and nothing is sent yet: the last moment to
      // refuse a server whose certificate the given roots do not vouch for.
      if (hop->roots != nullptr) {
        hop->refusal = hop->roots->Refusal(handle, hop->host);
        if (!hop->refusal.empty()) hop->Close();
      }
      return;
    }
    DWORD value = 0;
    if (status == WINHTTP_CALLBACK_STATUS_READ_COMPLETE) value = length;
    if (status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR) {
      value = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError;
    }
    hop->mailbox->Post({hop, status, value});
    // No callback for this handle comes after its closing.
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) delete share;
  }

  void Handle(const Event& event) {
    Hop* hop = event.hop;
    Request* request = hop->request;
    if (event.status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
      --open_handles_;
      // Closed on a WinHTTP thread, for a refused certificate, with no
      // other news of it.
      if (!request->finished && request->hop == hop && !hop->refusal.empty()) {
        Fail(request, "Get", hop->refusal);
      }
      return;
    }
    if (request->finished || request->hop != hop) return;  // news of a closed hop
    switch (event.status) {
      case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        if (!WinHttpReceiveResponse(hop->handle, nullptr)) {
          Fail(request, "Get", WinHttpMessage(GetLastError()));
        }
        break;
      case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        OnHeaders(hop);
        break;
      case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        hop->body.append(hop->buffer.data(), event.value);
        if (event.value == 0) {
          Finish(request, ShortBodyFailure(*hop));
        } else {
          Read(hop);
        }
        break;
      case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        if (hop->headers_complete && hop->refusal.empty()) {
          Finish(request, Error::Failure(WinHttpMessage(event.value)));
        } else {
          Fail(request, "Get", WinHttpMessage(event.value));
        }
        break;
      default:
        break;
    }
  }

  void OnHeaders(Hop* hop) {
    Request* request = hop->request;
    DWORD status = 0;
    DWORD size = sizeof status;
    WinHttpQueryHeaders(hop->handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                        WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
    hop->status = status;
    std::wstring location(4096, L'\0');
    DWORD location_bytes = static_cast<DWORD>(location.size() * sizeof(wchar_t));
    const bool has_location =
        WinHttpQueryHeaders(hop->handle, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                            location.data(), &location_bytes, WINHTTP_NO_HEADER_INDEX);
    if (IsRedirectStatus(status) && has_location) {
      location.resize(location_bytes / sizeof(wchar_t));
      const std::string target = RedirectTarget(request->address, platform::Narrow(location));
      CloseHop(hop);
      if (request->redirects == kMaximumRedirects) {
        return Fail(request, "Get", "stopped after 10 redirects", target);
      }
      ++request->redirects;
      request->address = target;
      return Send(request);
    }
    hop->headers_complete = true;
    hop->announced_length = AnnouncedLength(hop->handle);
    Read(hop);
  }

  static long long AnnouncedLength(HINTERNET handle) {
    DWORD size = 0;
    if (WinHttpQueryHeaders(handle, WINHTTP_QUERY_CONTENT_ENCODING, WINHTTP_HEADER_NAME_BY_INDEX,
                            WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX) ||
        GetLastError() != ERROR_WINHTTP_HEADER_NOT_FOUND) {
      return -1;  // decoded as it is read, so its length is not the one announced
    }
    wchar_t text[32] = {};
    size = sizeof text;
    if (!WinHttpQueryHeaders(handle, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                             text, &size, WINHTTP_NO_HEADER_INDEX)) {
      return -1;
    }
    wchar_t* end = nullptr;
    const long long length = std::wcstoll(text, &end, 10);
    return end != text && *end == L'\0' && length >= 0 ? length : -1;
  }

  // Some WinHTTPs (Wine's) end a body at a closed connection as if it were
  // whole; libcurl's words for it, so that both systems say the same.
  static Error ShortBodyFailure(const Hop& hop) {
    const long long received = static_cast<long long>(hop.body.size());
    if (hop.announced_length < 0 || received >= hop.announced_length) return Error();
    return Error::Failure("transfer closed with " +
                          std::to_string(hop.announced_length - received) +
                          " bytes remaining to read");
  }

  void Read(Hop* hop) {
    hop->buffer.resize(kReadBytes);
    if (!WinHttpReadData(hop->handle, hop->buffer.data(), kReadBytes, nullptr)) {
      Finish(hop->request, Error::Failure(WinHttpMessage(GetLastError())));
    }
  }

  void CloseHop(Hop* hop) {
    if (hop->handle != nullptr) hop->Close();
    if (hop->connection != nullptr) {
      WinHttpCloseHandle(hop->connection);
      hop->connection = nullptr;
    }
  }

  // Ends a request: its hop closes, and Run() waits for it no more.
  void End(Request* request) {
    if (request->finished) return;
    if (request->hop != nullptr) CloseHop(request->hop);
    if (request->counted) --running_;
    request->finished = true;
  }

  // An answer came: its status and body, and what broke the body if anything.
  void Finish(Request* request, const Error& body_error) {
    End(request);
    HttpsAnswer answer;
    answer.status_code = static_cast<long>(request->hop->status);
    answer.body = std::move(request->hop->body);
    answer.body_error = body_error;
    request->done(Error(), answer);
  }

  // A refused certificate, when there was one, is why anything failed after.
  void Fail(Request* request, std::string_view verb, std::string reason,
            const std::string& address = "") {
    if (request->hop != nullptr && !request->hop->refusal.empty()) reason = request->hop->refusal;
    End(request);
    request->done(
        Error::Failure(FailureText(verb, address.empty() ? request->address : address, reason)),
        HttpsAnswer{});
  }

  void DropAll() {
    for (auto& request : requests_) End(request.get());
    queued_.clear();
  }

  const std::shared_ptr<const TrustedRoots> roots_ = std::make_shared<const TrustedRoots>();
  const std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
  HINTERNET session_ = nullptr;
  std::vector<std::unique_ptr<Request>> queued_;
  // Every request that went out, and every hop, until the transport ends.
  std::vector<std::unique_ptr<Request>> requests_;
  std::vector<std::shared_ptr<Hop>> hops_;
  int running_ = 0;
  int open_handles_ = 0;
  bool stopped_ = false;
  bool paused_ = false;
};

HttpsClient::HttpsClient() : transport_(std::make_unique<Transport>()) {}

HttpsClient::~HttpsClient() = default;

void HttpsClient::Get(const std::string& address, HttpsDone done) {
  transport_->Get(address, std::move(done));
}

void HttpsClient::Run() { transport_->Run(); }

void HttpsClient::Pause() { transport_->Pause(); }

void HttpsClient::Stop() { transport_->Stop(); }

}  // namespace vy::prices
