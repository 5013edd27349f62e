#include "https/client.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "https/address_text.h"

namespace vy::https {
namespace {

// Redirects followed in a row; the one after fails the request.
constexpr int kMaximumRedirects = 9;

std::string Seconds(std::chrono::seconds limit) {
  return std::to_string(limit.count()) + " seconds";
}

bool IsRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One GET, from its queueing to its callback, across its redirects.
struct Request {
  RequestId id = 0;
  std::string address;  // the current one, after any redirects
  Done done;
  int redirects = 0;
  // Where the last hop's redirect points, until the next hop starts.
  std::string location;
  // Set once the headers of the answer (not a redirect) are taken.
  bool answered = false;
  long status = 0;
  // Whether the transport has had a hop of this request, and whether it
  // carries one now.
  bool started = false;
  bool hop_under_way = false;
  // Whether a hop was sent again after its connection ended unanswered:
  // once is enough for a server that rotates its connections, and more
  // would only hide one that never answers.
  bool sent_again = false;
};

// One server (scheme, host and port): its hops under way, at most
// kMostHopsPerServer, and those that wait for room there.
struct Server {
  size_t hops_under_way = 0;
  // Requests whose next hop goes to this server, in the order they came.
  std::deque<RequestId> waiting;
};

}  // namespace

class Client::Requests final : public HopListener {
 public:
  explicit Requests(std::unique_ptr<Transport> transport) : transport_(std::move(transport)) {}
  ~Requests() override { DropAll(); }

  void Get(const std::string& address, Done done);
  void Run();
  void Pause() { paused_ = true; }
  void Stop() { stopped_ = true; }

  bool OnHeaders(RequestId id, const HopHeaders& headers) override;
  void OnEnd(RequestId id, HopEnd end) override;

 private:
  bool Interrupted() const { return stopped_ || paused_; }
  // How many hops the requests queued for this run may have under way at
  // once, at most.
  size_t HopsAtOnce(const std::vector<std::unique_ptr<Request>>& queued) const;
  // Takes the request into the run: its first hop waits for room at its
  // server.
  void TakeIn(std::unique_ptr<Request> request);
  // Starts the waiting hops that their servers have room for.
  void StartWhatFits();
  void StartHop(Request& request);
  // The transport no longer carries the request's hop.
  void HopEnded(Request& request);
  // Sends the request's next hop to where its last one was redirected, or
  // fails it when that would be one redirect too many, or leave HTTPS.
  void FollowRedirect(RequestId id);
  // Calls the request back with what its last hop came to.
  void Finish(RequestId id, HopEnd end);
  void Fail(RequestId id, std::string_view verb, std::string address, std::string_view reason);
  // The request, no longer in the run, for its callback.
  std::unique_ptr<Request> TakeOut(RequestId id);
  void DropAll();

  const std::unique_ptr<Transport> transport_;
  RequestId next_id_ = 0;
  std::vector<std::unique_ptr<Request>> queued_;
  // Every request a run took in and has not yet called back: its hop under
  // way, between hops, or waiting for room at its server.
  std::map<RequestId, std::unique_ptr<Request>> in_run_;
  std::map<std::string, Server> servers_;
  // Requests redirected whose next hop has yet to be placed.
  std::deque<RequestId> redirected_;
  // Ends reported after a Pause(), for the next Run() to call back.
  std::deque<std::pair<RequestId, HopEnd>> ended_while_paused_;
  bool stopped_ = false;
  bool paused_ = false;
};

Client::Client() : Client(MakeSystemTransport()) {}

Client::Client(std::unique_ptr<Transport> transport)
    : requests_(std::make_unique<Requests>(std::move(transport))) {}

Client::~Client() = default;

void Client::Get(const std::string& address, Done done) {
  requests_->Get(address, std::move(done));
}

void Client::Run() { requests_->Run(); }

void Client::Pause() { requests_->Pause(); }

void Client::Stop() { requests_->Stop(); }

void Client::Requests::Get(const std::string& address, Done done) {
  auto request = std::make_unique<Request>();
  request->id = next_id_++;
  request->address = address;
  request->done = std::move(done);
  queued_.push_back(std::move(request));
}

void Client::Requests::Run() {
  stopped_ = false;
  paused_ = false;
  Error open_failure;
  if (!queued_.empty()) open_failure = transport_->Open(HopsAtOnce(queued_));
  std::vector<std::unique_ptr<Request>> queued = std::move(queued_);
  queued_.clear();
  for (auto& request : queued) {
    if (Interrupted()) {
      // A callback below ended this run early; what it did not reach waits
      // for the next one, or is dropped with the rest.
      queued_.push_back(std::move(request));
      continue;
    }
    if (Error fault = CheckAddress(request->address); !fault.ok()) {
      request->done(Error::Failure(FailureText("parse", request->address, fault.text())), Answer{});
    } else if (!open_failure.ok()) {
      request->done(Error::Failure(FailureText("Get", request->address, open_failure.text())),
                    Answer{});
    } else {
      TakeIn(std::move(request));
    }
  }
  while (!Interrupted()) {
    // What came before the last pause comes first, as it would have then.
    if (!ended_while_paused_.empty()) {
      auto [id, end] = std::move(ended_while_paused_.front());
      ended_while_paused_.pop_front();
      Finish(id, std::move(end));
      continue;
    }
    if (!redirected_.empty()) {
      const RequestId id = redirected_.front();
      redirected_.pop_front();
      FollowRedirect(id);
      continue;
    }
    StartWhatFits();
    if (Interrupted() || in_run_.empty()) break;
    transport_->Wait(this);
  }
  if (stopped_) DropAll();
  if (!paused_) transport_->EndBatch();
}

size_t Client::Requests::HopsAtOnce(const std::vector<std::unique_ptr<Request>>& queued) const {
  std::map<std::string, size_t> per_server;
  for (const auto& request : queued) ++per_server[ServerOf(request->address)];
  size_t hops = 0;
  for (const auto& [name, count] : per_server) hops += std::min(count, kMostHopsPerServer);
  return hops;
}

void Client::Requests::TakeIn(std::unique_ptr<Request> request) {
  const RequestId id = request->id;
  servers_[ServerOf(request->address)].waiting.push_back(id);
  in_run_[id] = std::move(request);
}

void Client::Requests::StartWhatFits() {
  for (auto& [name, server] : servers_) {
    while (!server.waiting.empty() && server.hops_under_way < kMostHopsPerServer &&
           !Interrupted()) {
      const RequestId id = server.waiting.front();
      server.waiting.pop_front();
      StartHop(*in_run_.at(id));
    }
  }
}

void Client::Requests::StartHop(Request& request) {
  request.started = true;
  request.hop_under_way = true;
  ++servers_[ServerOf(request.address)].hops_under_way;
  // The transport may report the hop ended before this returns.
  transport_->Start(request.id, request.address, this);
}

void Client::Requests::HopEnded(Request& request) {
  if (!request.hop_under_way) return;
  request.hop_under_way = false;
  --servers_[ServerOf(request.address)].hops_under_way;
}

bool Client::Requests::OnHeaders(RequestId id, const HopHeaders& headers) {
  auto found = in_run_.find(id);
  if (found == in_run_.end()) return false;
  Request& request = *found->second;
  if (IsRedirectStatus(headers.status) && !headers.location.empty()) {
    // Followed once the transport is done reporting, so that this hop has
    // ended before the next one starts.
    HopEnded(request);
    request.location = headers.location;
    redirected_.push_back(id);
    return false;
  }
  request.answered = true;
  request.status = headers.status;
  return true;
}

void Client::Requests::OnEnd(RequestId id, HopEnd end) {
  // After a Stop() every request under way is dropped as it is.
  auto found = in_run_.find(id);
  if (stopped_ || found == in_run_.end()) return;
  HopEnded(*found->second);
  if (paused_) {
    ended_while_paused_.emplace_back(id, std::move(end));
    return;
  }
  Finish(id, std::move(end));
}

void Client::Requests::FollowRedirect(RequestId id) {
  Request& request = *in_run_.at(id);
  std::string target = RedirectTarget(request.address, request.location);
  if (request.redirects == kMaximumRedirects) {
    transport_->End(id);
    return Fail(id, "Get", target, "stopped after 10 redirects");
  }
  // The address may carry the access token, which must never travel in
  // clear text; nor may an answer from an unchecked server count.
  if (!IsHttpsAddress(target)) {
    transport_->End(id);
    return Fail(id, "Get", target, "refused a redirect to an address that is not https");
  }
  ++request.redirects;
  request.address = std::move(target);
  request.location.clear();
  // Ahead of the hops that have not yet had one.
  servers_[ServerOf(request.address)].waiting.push_front(id);
}

void Client::Requests::Finish(RequestId id, HopEnd end) {
  Request& request = *in_run_.at(id);
  if (end.may_send_again && !request.answered && !request.sent_again) {
    request.sent_again = true;
    // Ahead of the hops that have not yet had one, as a redirect's.
    servers_[ServerOf(request.address)].waiting.push_front(id);
    return;
  }
  if (end.body_too_large) {
    return Fail(id, "Get", request.address,
                "the answer is larger than " + std::to_string(kMostBodyBytes) + " bytes");
  }
  switch (end.passed_limit) {
    case HopEnd::PassedLimit::kConnectionSetup:
      return Fail(id, "Get", request.address,
                  "no connection set up within " + Seconds(kConnectionSetupLimit));
    case HopEnd::PassedLimit::kHandshake:
      return Fail(id, "Get", request.address,
                  "TLS handshake not done within " + Seconds(kHandshakeLimit));
    case HopEnd::PassedLimit::kNone:
      break;
  }
  if (!request.answered) {
    std::string address =
        end.rewritten_address.empty() ? request.address : std::move(end.rewritten_address);
    return Fail(id, end.unusable_address ? "parse" : "Get", std::move(address), end.failure.text());
  }
  Answer answer;
  answer.status_code = request.status;
  answer.body = std::move(end.body);
  if (!end.failure.ok()) {
    answer.body_error = Error::Failure(FailureText("Get", request.address, end.failure.text()));
  }
  TakeOut(id)->done(Error(), answer);
}

void Client::Requests::Fail(RequestId id, std::string_view verb, std::string address,
                            std::string_view reason) {
  TakeOut(id)->done(Error::Failure(FailureText(verb, address, reason)), Answer{});
}

std::unique_ptr<Request> Client::Requests::TakeOut(RequestId id) {
  auto found = in_run_.find(id);
  std::unique_ptr<Request> request = std::move(found->second);
  in_run_.erase(found);
  return request;
}

void Client::Requests::DropAll() {
  // Those between hops may have something parked there to end as well.
  for (const auto& [id, request] : in_run_) {
    if (request->started) transport_->End(id);
  }
  in_run_.clear();
  for (auto& [name, server] : servers_) {
    server.waiting.clear();
    server.hops_under_way = 0;
  }
  redirected_.clear();
  ended_while_paused_.clear();
  queued_.clear();
}

}  // namespace vy::https
