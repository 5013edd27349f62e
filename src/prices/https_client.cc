#include "prices/https_client.h"

#include <deque>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "prices/address_text.h"

namespace vy::prices {
namespace {

// Redirects followed in a row; the one after fails the request.
constexpr int kMaximumRedirects = 9;

bool IsRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One GET, from its queueing to its callback, across its redirects.
struct Request {
  RequestId id = 0;
  std::string address;  // the current one, after any redirects
  HttpsDone done;
  int redirects = 0;
  // Where the last hop's redirect points, until the next hop starts.
  std::string location;
  // Set once the headers of the answer (not a redirect) are taken.
  bool answered = false;
  long status = 0;
};

}  // namespace

class HttpsClient::Requests final : public HopListener {
 public:
  explicit Requests(std::unique_ptr<HttpsTransport> transport) : transport_(std::move(transport)) {}
  ~Requests() override { DropAll(); }

  void Get(const std::string& address, HttpsDone done);
  void Run();
  void Pause() { paused_ = true; }
  void Stop() { stopped_ = true; }

  bool OnHeaders(RequestId id, long status, const std::string& location) override;
  void OnEnd(RequestId id, HopEnd end) override;

 private:
  void Start(std::unique_ptr<Request> request);
  // Sends the request's next hop to where its last one was redirected, or
  // fails it when that would be one redirect too many.
  void FollowRedirect(RequestId id);
  // Calls the request back with what its last hop came to.
  void Finish(RequestId id, HopEnd end);
  void Fail(RequestId id, std::string_view verb, std::string address, std::string_view reason);
  // The request, no longer under way, for its callback.
  std::unique_ptr<Request> TakeOut(RequestId id);
  void DropAll();

  const std::unique_ptr<HttpsTransport> transport_;
  RequestId next_id_ = 0;
  std::vector<std::unique_ptr<Request>> queued_;
  // Every request started and not yet called back.
  std::map<RequestId, std::unique_ptr<Request>> under_way_;
  // Requests redirected whose next hop has yet to start.
  std::deque<RequestId> redirected_;
  // Ends reported after a Pause(), for the next Run() to call back.
  std::deque<std::pair<RequestId, HopEnd>> ended_while_paused_;
  bool stopped_ = false;
  bool paused_ = false;
};

HttpsClient::HttpsClient() : HttpsClient(MakeSystemHttpsTransport()) {}

HttpsClient::HttpsClient(std::unique_ptr<HttpsTransport> transport)
    : requests_(std::make_unique<Requests>(std::move(transport))) {}

HttpsClient::~HttpsClient() = default;

void HttpsClient::Get(const std::string& address, HttpsDone done) {
  requests_->Get(address, std::move(done));
}

void HttpsClient::Run() { requests_->Run(); }

void HttpsClient::Pause() { requests_->Pause(); }

void HttpsClient::Stop() { requests_->Stop(); }

void HttpsClient::Requests::Get(const std::string& address, HttpsDone done) {
  auto request = std::make_unique<Request>();
  request->id = next_id_++;
  request->address = address;
  request->done = std::move(done);
  queued_.push_back(std::move(request));
}

void HttpsClient::Requests::Run() {
  stopped_ = false;
  paused_ = false;
  std::string open_failure;
  if (!queued_.empty()) open_failure = transport_->Open(queued_.size());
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
    } else if (!open_failure.empty()) {
      request->done(Error::Failure(FailureText("Get", request->address, open_failure)),
                    HttpsAnswer{});
    } else {
      Start(std::move(request));
    }
  }
  while (!stopped_ && !paused_ && !under_way_.empty()) {
    // What came before the last pause comes first, as it would have then.
    if (!ended_while_paused_.empty()) {
      auto [id, end] = std::move(ended_while_paused_.front());
      ended_while_paused_.pop_front();
      Finish(id, std::move(end));
    } else if (!redirected_.empty()) {
      const RequestId id = redirected_.front();
      redirected_.pop_front();
      FollowRedirect(id);
    } else {
      transport_->Wait(this);
    }
  }
  if (stopped_) DropAll();
  if (!paused_) transport_->EndBatch();
}

void HttpsClient::Requests::Start(std::unique_ptr<Request> request) {
  const RequestId id = request->id;
  std::string address = request->address;
  under_way_[id] = std::move(request);
  transport_->Start(id, std::move(address), this);
}

bool HttpsClient::Requests::OnHeaders(RequestId id, long status, const std::string& location) {
  auto found = under_way_.find(id);
  if (found == under_way_.end()) return false;
  Request& request = *found->second;
  if (IsRedirectStatus(status) && !location.empty()) {
    // Followed once the transport is done reporting, so that this hop has
    // ended before the next one starts.
    request.location = location;
    redirected_.push_back(id);
    return false;
  }
  request.answered = true;
  request.status = status;
  return true;
}

void HttpsClient::Requests::OnEnd(RequestId id, HopEnd end) {
  // After a Stop() every request under way is dropped as it is.
  if (stopped_ || under_way_.count(id) == 0) return;
  if (paused_) {
    ended_while_paused_.emplace_back(id, std::move(end));
    return;
  }
  Finish(id, std::move(end));
}

void HttpsClient::Requests::FollowRedirect(RequestId id) {
  Request& request = *under_way_.at(id);
  std::string target = RedirectTarget(request.address, request.location);
  if (request.redirects == kMaximumRedirects) {
    transport_->End(id);
    return Fail(id, "Get", target, "stopped after 10 redirects");
  }
  ++request.redirects;
  request.address = target;
  request.location.clear();
  transport_->Start(id, std::move(target), this);
}

void HttpsClient::Requests::Finish(RequestId id, HopEnd end) {
  Request& request = *under_way_.at(id);
  if (!request.answered) {
    std::string address =
        end.rewritten_address.empty() ? request.address : std::move(end.rewritten_address);
    return Fail(id, end.unusable_address ? "parse" : "Get", std::move(address), end.failure);
  }
  HttpsAnswer answer;
  answer.status_code = request.status;
  answer.body = std::move(end.body);
  if (!end.failure.empty()) answer.body_error = Error::Failure(std::move(end.failure));
  TakeOut(id)->done(Error(), answer);
}

void HttpsClient::Requests::Fail(RequestId id, std::string_view verb, std::string address,
                                 std::string_view reason) {
  TakeOut(id)->done(Error::Failure(FailureText(verb, address, reason)), HttpsAnswer{});
}

std::unique_ptr<Request> HttpsClient::Requests::TakeOut(RequestId id) {
  auto found = under_way_.find(id);
  std::unique_ptr<Request> request = std::move(found->second);
  under_way_.erase(found);
  return request;
}

void HttpsClient::Requests::DropAll() {
  for (const auto& [id, request] : under_way_) transport_->End(id);
  under_way_.clear();
  redirected_.clear();
  ended_while_paused_.clear();
  queued_.clear();
}

}  // namespace vy::prices
