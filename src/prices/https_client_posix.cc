#include "prices/https_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/heap_prefault.h"
#include "prices/address_text.h"
#include "prices/curl_library.h"

namespace vy::prices {
namespace {

constexpr long kMaximumRedirects = 9;
constexpr long kConnectTimeoutSeconds = 30;
// libcurl does not always wake the loop when a transfer that waited for a
// connection to multiplex on may start, so the loop looks again at least
// this often; otherwise such transfers can sit idle for the whole wait.
constexpr int kPollMilliseconds = 10;
// Heap that loading the library and making a first connection take, and
// what each request takes besides: measured with libcurl 7.88 as about
// 0.7 MiB and 24 KiB, fragmentation included.
constexpr size_t kLibraryHeapBytes = size_t{1} << 20;
constexpr size_t kRequestHeapBytes = size_t{24} << 10;
// Beyond this the pages fault in as they are used, as they would anyway.
constexpr size_t kMostHeapToPrefault = size_t{64} << 20;

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
  });
}

bool IsRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The scheme, host and port of an address: what a connection is made to.
std::string ServerOf(const std::string& address) {
  const size_t authority = address.find("://");
  if (authority == std::string::npos) return address;
  const size_t end = address.find_first_of("/?#", authority + 3);
  return address.substr(0, end);
}

// One GET, from its queueing to its callback.
struct Request {
  std::string address;
  HttpsDone done;
  CURL* easy = nullptr;
  std::string body;
  char error_buffer[CURL_ERROR_SIZE] = {};
  // Where the headers of the latest response stand. A failure after the
  // headers of a final (non-redirect) answer is a failure to read its body,
  // which the caller may treat apart from a request that got no answer.
  long header_status = 0;
  bool location_seen = false;
  bool headers_complete = false;
  bool redirect_pending = false;
  // Set once the request has a connection and is about to be sent.
  bool connected = false;

  static int OnConnected(void* user, char*, char*, int, int) {
    static_cast<Request*>(user)->connected = true;
    return CURL_PREREQFUNC_OK;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    static_cast<Request*>(user)->body.append(data, size * count);
    return size * count;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<Request*>(user);
    const std::string_view line(data, size * count);
    if (StartsWithIgnoringCase(line, "HTTP/")) {
      const size_t space = line.find(' ');
      request->header_status =
          space == std::string_view::npos ? 0 : std::strtol(line.data() + space + 1, nullptr, 10);
      request->location_seen = false;
      request->headers_complete = false;
      request->redirect_pending = false;
    } else if (StartsWithIgnoringCase(line, "location:")) {
      request->location_seen = true;
    } else if (line == "\r\n" || line == "\n") {
      request->headers_complete = true;
      request->redirect_pending =
          IsRedirectStatus(request->header_status) && request->location_seen;
    }
    return size * count;
  }
};

}  // namespace

class HttpsClient::Transport {
 public:
  ~Transport();
  void Get(const std::string& address, HttpsDone done);
  void Run();
  void Pause() { paused_ = true; }
  void Stop() { stopped_ = true; }

 private:
  // Adds the request to the loop; null when it could not be started, in
  // which case its `done` has been called with the reason.
  Request* Start(std::unique_ptr<Request> request);
  // Starts the requests held back for a server once the first request to
  // it has a connection, or has ended; true if it started any.
  bool ReleaseHeldBack();
  void Finish(Request* request, int result);
  // Takes a running request's transfer out of the loop and frees it.
  void EndTransfer(Request& request);
  // The loop itself broke down: every request still under way or held
  // back fails with `reason`.
  void FailAll(const std::string& reason);
  void DropAll();

  const CurlLibrary* library_ = nullptr;
  CURLM* multi_ = nullptr;
  std::vector<std::unique_ptr<Request>> queued_;
  std::vector<std::unique_ptr<Request>> running_;
  // Per server (scheme, host and port): the first request of this run, and
  // the ones waiting for it to connect, so that they can share its
  // connection when the server multiplexes.
  std::map<std::string, Request*> scouts_;
  std::map<std::string, std::vector<std::unique_ptr<Request>>> held_back_;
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

HttpsClient::Transport::~Transport() {
  DropAll();
  if (multi_ != nullptr) library_->multi_cleanup(multi_);
}

void HttpsClient::Transport::Get(const std::string& address, HttpsDone done) {
  auto request = std::make_unique<Request>();
  request->address = address;
  request->done = std::move(done);
  queued_.push_back(std::move(request));
}

void HttpsClient::Transport::Run() {
  stopped_ = false;
  paused_ = false;
  std::string load_failure;
  if (!queued_.empty()) {
    const size_t heap_bytes =
        queued_.size() * kRequestHeapBytes + (library_ == nullptr ? kLibraryHeapBytes : 0);
    (void)platform::PrefaultHeap(std::min(heap_bytes, kMostHeapToPrefault));
    if (library_ == nullptr) library_ = LoadCurlLibrary(&load_failure);
  }
  if (library_ != nullptr && multi_ == nullptr) {
    multi_ = library_->multi_init();
    if (multi_ != nullptr) {
      library_->multi_setopt(multi_, CURLMOPT_PIPELINING, long{CURLPIPE_MULTIPLEX});
      // A report may hold hundreds of lookups to one host: let them all
      // share one HTTP/2 connection rather than cap it at curl's default
      // of 100 streams and open more.
      library_->multi_setopt(multi_, CURLMOPT_MAX_CONCURRENT_STREAMS, 1000L);
    } else {
      load_failure = "cannot start the HTTPS client";
    }
  }
  std::vector<std::unique_ptr<Request>> queued = std::move(queued_);
  queued_.clear();
  for (auto& request : queued) {
    if (stopped_ || paused_) {
      // A callback below ended this run early; what it did not reach waits
      // for the next one, or is dropped with the rest.
      queued_.push_back(std::move(request));
      continue;
    }
    if (std::string fault = AddressFault(request->address); !fault.empty()) {
      request->done(Error::Failure(FailureText("parse", request->address, fault)), HttpsAnswer{});
    } else if (multi_ == nullptr) {
      request->done(Error::Failure(FailureText("Get", request->address, load_failure)),
                    HttpsAnswer{});
    } else {
      // Every request started at once would each open a connection before
      // any could learn that the server multiplexes; so the first request
      // to a server goes alone, and the rest follow once it has connected.
      const std::string server = ServerOf(request->address);
      if (scouts_.count(server) == 0) {
        scouts_[server] = Start(std::move(request));
      } else {
        held_back_[server].push_back(std::move(request));
      }
    }
  }
  while (!stopped_ && !paused_ && (!running_.empty() || !held_back_.empty())) {
    int still_running = 0;
    if (CURLMcode code = library_->multi_perform(multi_, &still_running); code != CURLM_OK) {
      FailAll(library_->multi_strerror(code));
      break;
    }
    int messages_left = 0;
    while (!stopped_ && !paused_) {
      CURLMsg* message = library_->multi_info_read(multi_, &messages_left);
      if (message == nullptr) break;
      if (message->msg != CURLMSG_DONE) continue;
      auto found = std::find_if(running_.begin(), running_.end(), [&](const auto& request) {
        return request->easy == message->easy_handle;
      });
      if (found != running_.end()) Finish(found->get(), message->data.result);
    }
    if (stopped_ || paused_ || (running_.empty() && held_back_.empty())) break;
    // Requests whose server's first connection is now up go out on this
    // turn of the loop, not after the next wait.
    if (ReleaseHeldBack()) continue;
    int ready = 0;
    library_->multi_poll(multi_, nullptr, 0, kPollMilliseconds, &ready);
  }
  if (stopped_) DropAll();
  // Requests a pause left under way may still be the first to their server.
  if (!paused_) scouts_.clear();
}

bool HttpsClient::Transport::ReleaseHeldBack() {
  bool released = false;
  for (auto server = held_back_.begin(); server != held_back_.end() && !stopped_ && !paused_;) {
    const Request* scout = scouts_[server->first];
    if (scout != nullptr && !scout->connected) {
      ++server;
      continue;
    }
    std::vector<std::unique_ptr<Request>> waiting = std::move(server->second);
    server = held_back_.erase(server);
    for (auto& request : waiting) Start(std::move(request));
    released = true;
  }
  return released;
}

Request* HttpsClient::Transport::Start(std::unique_ptr<Request> request) {
  CURL* easy = library_->easy_init();
  if (easy == nullptr) {
    request->done(Error::Failure(FailureText("Get", request->address, "cannot start a request")),
                  HttpsAnswer{});
    return nullptr;
  }
  request->easy = easy;
  const auto set = [&](CURLoption option, auto value) {
    return library_->easy_setopt(easy, option, value);
  };
  set(CURLOPT_URL, request->address.c_str());
  set(CURLOPT_ERRORBUFFER, request->error_buffer);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, kMaximumRedirects);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  // The proxy's own answer to CONNECT must not pass for the server's.
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // Any encoding the library can expand; the body arrives expanded.
  set(CURLOPT_ACCEPT_ENCODING, "");
  // A library without HTTP/2 refuses these two; HTTP/1.1 then serves.
  set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_2TLS});
  set(CURLOPT_PIPEWAIT, 1L);
  // The same names the TLS library itself reads, so one setting serves
  // every program on the machine.
  if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0') {
    set(CURLOPT_CAINFO, file);
  }
  if (const char* directory = std::getenv("SSL_CERT_DIR");
      directory != nullptr && *directory != '\0') {
    set(CURLOPT_CAPATH, directory);
  }
  set(CURLOPT_WRITEFUNCTION, &Request::OnBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(request.get()));
  set(CURLOPT_HEADERFUNCTION, &Request::OnHeader);
  set(CURLOPT_HEADERDATA, static_cast<void*>(request.get()));
  set(CURLOPT_PREREQFUNCTION, &Request::OnConnected);
  set(CURLOPT_PREREQDATA, static_cast<void*>(request.get()));
  if (CURLMcode code = library_->multi_add_handle(multi_, easy); code != CURLM_OK) {
    library_->easy_cleanup(easy);
    request->done(
        Error::Failure(FailureText("Get", request->address, library_->multi_strerror(code))),
        HttpsAnswer{});
    return nullptr;
  }
  running_.push_back(std::move(request));
  return running_.back().get();
}

void HttpsClient::Transport::Finish(Request* finished, int result) {
  auto found = std::find_if(running_.begin(), running_.end(),
                            [&](const auto& request) { return request.get() == finished; });
  std::unique_ptr<Request> request = std::move(*found);
  running_.erase(found);
  for (auto& [server, scout] : scouts_) {
    if (scout == request.get()) scout = nullptr;
  }
  CURL* easy = request->easy;
  const auto code = static_cast<CURLcode>(result);
  const std::string reason =
      request->error_buffer[0] != '\0' ? request->error_buffer : library_->easy_strerror(code);
  Error failure;
  HttpsAnswer answer;
  if (code == CURLE_OK || (request->headers_complete && !request->redirect_pending &&
                           code != CURLE_TOO_MANY_REDIRECTS)) {
    library_->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &answer.status_code);
    answer.body = std::move(request->body);
    if (code != CURLE_OK) answer.body_error = Error::Failure(reason);
  } else if (code == CURLE_TOO_MANY_REDIRECTS) {
    char* target = nullptr;
    library_->easy_getinfo(easy, CURLINFO_REDIRECT_URL, &target);
    failure = Error::Failure(FailureText("Get", target != nullptr ? target : request->address,
                                         "stopped after 10 redirects"));
  } else if (code == CURLE_URL_MALFORMAT) {
    failure = Error::Failure(FailureText("parse", request->address, reason));
  } else {
    char* effective = nullptr;
    library_->easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    failure = Error::Failure(
        FailureText("Get", effective != nullptr ? effective : request->address, reason));
  }
  EndTransfer(*request);
  request->done(failure, answer);
}

void HttpsClient::Transport::EndTransfer(Request& request) {
  library_->multi_remove_handle(multi_, request.easy);
  library_->easy_cleanup(request.easy);
  request.easy = nullptr;
}

void HttpsClient::Transport::FailAll(const std::string& reason) {
  std::vector<std::unique_ptr<Request>> failed = std::move(running_);
  running_.clear();
  for (auto& request : failed) EndTransfer(*request);
  for (auto& [server, waiting] : held_back_) {
    for (auto& request : waiting) failed.push_back(std::move(request));
  }
  held_back_.clear();
  for (auto& request : failed) {
    if (stopped_) break;
    request->done(Error::Failure(FailureText("Get", request->address, reason)), HttpsAnswer{});
  }
}

void HttpsClient::Transport::DropAll() {
  for (auto& request : running_) EndTransfer(*request);
  running_.clear();
  queued_.clear();
  held_back_.clear();
}

}  // namespace vy::prices
