#include "prices/https_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/price_services_double.h"

namespace vy::prices {
namespace {

// What a hop to one address comes to on the stand-in transport.
struct FakeHop {
  long status = 0;  // 0: the hop fails before any answer
  std::string location;
  std::string body;
  std::string failure;  // with a status: the body broke off
  bool unusable_address = false;
  std::string rewritten_address;
  bool fails_to_start = false;  // fails inside Start()
  bool hangs = false;           // never ends on its own

  static FakeHop Answer(long status, std::string body, std::string failure = "") {
    FakeHop hop;
    hop.status = status;
    hop.body = std::move(body);
    hop.failure = std::move(failure);
    return hop;
  }
  static FakeHop Redirect(long status, std::string location) {
    FakeHop hop = Answer(status, "moved");
    hop.location = std::move(location);
    return hop;
  }
  static FakeHop NoAnswer(std::string failure) {
    FakeHop hop;
    hop.failure = std::move(failure);
    return hop;
  }
  FakeHop Unusable() const {
    FakeHop hop = *this;
    hop.unusable_address = true;
    return hop;
  }
  FakeHop RewrittenTo(std::string address) const {
    FakeHop hop = *this;
    hop.rewritten_address = std::move(address);
    return hop;
  }
  FakeHop FailingToStart() const {
    FakeHop hop = *this;
    hop.fails_to_start = true;
    return hop;
  }
  FakeHop Hanging() const {
    FakeHop hop = *this;
    hop.hangs = true;
    return hop;
  }
};

// A transport that answers each hop from a table by its address, and logs
// what the client asks of it. Every hop under way that does not hang ends
// at the next Wait(), as libcurl reports every transfer done in one turn.
class FakeTransport final : public HttpsTransport {
 public:
  FakeTransport(std::map<std::string, FakeHop> hops, std::vector<std::string>* log,
                std::string open_failure = "")
      : hops_(std::move(hops)), log_(log), open_failure_(std::move(open_failure)) {}

  std::string Open(size_t requests) override {
    log_->push_back("open " + std::to_string(requests));
    return open_failure_;
  }
  void Start(RequestId request, std::string address, HopListener* listener) override {
    log_->push_back("start " + address);
    if (hops_.at(address).fails_to_start) {
      HopEnd end;
      end.failure = "cannot start";
      return listener->OnEnd(request, std::move(end));
    }
    under_way_.emplace_back(request, std::move(address));
  }
  void Wait(HopListener* listener) override {
    std::vector<std::pair<RequestId, std::string>> ending;
    std::erase_if(under_way_, [&](const auto& hop) {
      if (hops_.at(hop.second).hangs) return false;
      ending.push_back(hop);
      return true;
    });
    if (ending.empty()) {
      ADD_FAILURE() << "the client waits for hops that never end";
      std::abort();
    }
    for (const auto& [request, address] : ending) {
      const FakeHop& hop = hops_.at(address);
      if (hop.status != 0 && !listener->OnHeaders(request, hop.status, hop.location)) continue;
      HopEnd end;
      end.failure = hop.failure;
      end.unusable_address = hop.unusable_address;
      end.rewritten_address = hop.rewritten_address;
      if (hop.status != 0) end.body = hop.body;
      listener->OnEnd(request, std::move(end));
    }
  }
  void End(RequestId request) override {
    log_->push_back("end " + std::to_string(request));
    std::erase_if(under_way_, [&](const auto& hop) { return hop.first == request; });
  }
  void EndBatch() override { log_->push_back("end batch"); }

 private:
  std::map<std::string, FakeHop> hops_;
  std::vector<std::string>* log_;
  std::string open_failure_;
  std::vector<std::pair<RequestId, std::string>> under_way_;
};

// What a request came to, in one line: its failure, or its status, body
// and body error.
std::string Outcome(const Error& failure, const HttpsAnswer& answer) {
  // A failure hides the answer. A body that broke off gives both parts, as in `200 {"ask" / cut
  // short`.
  if (!failure.ok()) return failure.text();
  return std::to_string(answer.status_code) + " " + answer.body +
         (answer.body_error.ok() ? "" : " / " + answer.body_error.text());
}

// `count` redirects in a row from https://h/0?apikey=s3cret, the last to
// an answer.
std::map<std::string, FakeHop> RedirectChain(int count) {
  std::map<std::string, FakeHop> hops;
  for (int hop = 0; hop < count; ++hop) {
    // The targets are relative, so following them also tests that the client resolves them. For a
    // count of 2, /0 points to /1 and /1 to /2, which answers 200; the key goes along at each
    // step.
    hops["https://h/" + std::to_string(hop) + "?apikey=s3cret"] =
        FakeHop::Redirect(302, "/" + std::to_string(hop + 1) + "?apikey=s3cret");
  }
  hops["https://h/" + std::to_string(count) + "?apikey=s3cret"] = FakeHop::Answer(200, "fine");
  return hops;
}

// What one GET of `address` comes to on a transport that answers from
// `hops`; `log` (when given) gets what the client asked of the transport.
std::string GetOnce(std::map<std::string, FakeHop> hops, const std::string& address,
                    std::vector<std::string>* log = nullptr) {
  // Declared before the client so that it is destroyed after it, as the transport keeps a pointer
  // to the log.
  std::vector<std::string> unused_log;
  HttpsClient client(
      std::make_unique<FakeTransport>(std::move(hops), log != nullptr ? log : &unused_log));
  std::string outcome;
  client.Get(address, [&](const Error& failure, const HttpsAnswer& answer) {
    outcome = Outcome(failure, answer);
  });
  client.Run();
  // Still empty if the callback never came, which matches no expected outcome.
  return outcome;
}

TEST(HttpsClientRedirectTest, FollowsNineRedirectsInARowAndRefusesTheTenth) {
  // Nine redirects take ten hops, the first request included. With ten redirects there are also
  // ten hops: the tenth redirect's target, /10, is named in the failure but never started. The key
  // is masked there although the hops themselves carry it.
  const struct {
    int redirects;
    std::string outcome;
    size_t hops;
  } cases[] = {
      {1, "200 fine", 2},
      {9, "200 fine", 10},
      {10, "Get \"https://h/10?apikey=xxxxx\": stopped after 10 redirects", 10},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.redirects);
    std::vector<std::string> log;
    EXPECT_EQ(GetOnce(RedirectChain(row.redirects), "https://h/0?apikey=s3cret", &log),
              row.outcome);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.starts_with("start "); }),
              row.hops);
    // The batch is closed after the last hop, whether the request succeeded or was refused.
    EXPECT_EQ(log.back(), "end batch");
  }
}

TEST(HttpsClientRedirectTest, FollowsOnlyRedirectStatusesThatNameATarget) {
  const struct {
    long status;
    std::string location;
    std::string outcome;
  } cases[] = {
      {301, "/b", "200 at b"},  {302, "/b", "200 at b"},  {303, "/b", "200 at b"},
      {307, "/b", "200 at b"},  {308, "/b", "200 at b"},  {308, "b", "200 at b"},
      {302, "", "302 moved"},   {300, "/b", "300 moved"}, {304, "/b", "304 moved"},
      {201, "/b", "201 moved"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::to_string(row.status) + " " + row.location);
    // The target is in the table for each row, so a redirect followed by mistake shows up as "200
    // at b".
    EXPECT_EQ(GetOnce({{"https://h/a", FakeHop::Redirect(row.status, row.location)},
                       {"https://h/b", FakeHop::Answer(200, "at b")}},
                      "https://h/a"),
              row.outcome);
  }
}

TEST(HttpsClientTest, NamesTheLastAddressInAFailureAndTellsABrokenBodyFromNoAnswer) {
  const struct {
    FakeHop last_hop;
    std::string outcome;
  } cases[] = {
      {FakeHop::NoAnswer("connection refused"),
       "Get \"https://h/b?apikey=xxxxx\": connection refused"},
      {FakeHop::NoAnswer("bad port").Unusable(), "parse \"https://h/b?apikey=xxxxx\": bad port"},
      {FakeHop::NoAnswer("refused").RewrittenTo("https://h/c?apikey=s3cret"),
       "Get \"https://h/c?apikey=xxxxx\": refused"},
      {FakeHop::NoAnswer("").FailingToStart(), "Get \"https://h/b?apikey=xxxxx\": cannot start"},
      {FakeHop::Answer(200, "{\"ask\"", "cut short"), "200 {\"ask\" / cut short"},
      {FakeHop::Answer(500, "oops"), "500 oops"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.outcome);
    EXPECT_EQ(GetOnce({{"https://h/a?apikey=s3cret", FakeHop::Redirect(302, "/b?apikey=s3cret")},
                       {"https://h/b?apikey=s3cret", row.last_hop}},
                      "https://h/a?apikey=s3cret"),
              row.outcome);
  }
}

TEST(HttpsClientTest, FailsEveryRequestWithoutStartingAnyWhenTheStackCannotOpen) {
  std::vector<std::string> log;
  HttpsClient client(std::make_unique<FakeTransport>(std::map<std::string, FakeHop>{}, &log,
                                                     "cannot load libcurl.so.4: gone"));
  std::vector<std::string> outcomes;
  // The second address has a space in it. Its own fault is reported rather than the library's, so
  // the address is checked even when nothing can be sent.
  for (const char* address : {"https://h/a?apikey=s3cret", "https://h/b c"}) {
    client.Get(address, [&](const Error& failure, const HttpsAnswer& answer) {
      outcomes.push_back(Outcome(failure, answer));
    });
  }
  client.Run();
  EXPECT_EQ(outcomes, (std::vector<std::string>{
                          "Get \"https://h/a?apikey=xxxxx\": cannot load libcurl.so.4: gone",
                          "parse \"https://h/b c\": invalid space in address"}));
  // Both requests count towards the opening, and the batch is closed even though opening failed
  // and no hop was started.
  EXPECT_EQ(log, (std::vector<std::string>{"open 2", "end batch"}));
}

TEST(HttpsClientTest, PauseHoldsWhatEndsMeanwhileForTheNextRunAndStartsNothingMore) {
  std::vector<std::string> log;
  HttpsClient client(std::make_unique<FakeTransport>(
      std::map<std::string, FakeHop>{{"https://h/a", FakeHop::NoAnswer("").FailingToStart()},
                                     {"https://h/b", FakeHop::Answer(200, "b")},
                                     {"https://h/c", FakeHop::Answer(200, "c")},
                                     {"https://h/d", FakeHop::Answer(200, "d")}},
      &log));
  std::vector<std::string> outcomes;
  const auto record = [&](const Error& failure, const HttpsAnswer& answer) {
    outcomes.push_back(Outcome(failure, answer));
  };
  const auto record_and_pause = [&](const Error& failure, const HttpsAnswer& answer) {
    record(failure, answer);
    client.Pause();
  };
  // The first fails as it starts and pauses the run: the second waits.
  client.Get("https://h/a", record_and_pause);
  client.Get("https://h/b", record_and_pause);
  client.Get("https://h/c", record);
  client.Run();
  EXPECT_EQ(outcomes, std::vector<std::string>{"Get \"https://h/a\": cannot start"});
  EXPECT_EQ(log, (std::vector<std::string>{"open 3", "start https://h/a"}));

  // b pauses the run, and c, ending beside it, is held for the next.
  client.Run();
  EXPECT_EQ(outcomes, (std::vector<std::string>{"Get \"https://h/a\": cannot start", "200 b"}));
  client.Get("https://h/d", record);
  client.Run();
  EXPECT_EQ(outcomes, (std::vector<std::string>{"Get \"https://h/a\": cannot start", "200 b",
                                                "200 c", "200 d"}));
  EXPECT_EQ(log, (std::vector<std::string>{"open 3", "start https://h/a", "open 2",
                                           "start https://h/b", "start https://h/c", "open 1",
                                           "start https://h/d", "end batch"}));
}

TEST(HttpsClientTest, StopEndsTheHopsUnderWayWithoutCallingThemBack) {
  std::vector<std::string> log;
  HttpsClient client(std::make_unique<FakeTransport>(
      std::map<std::string, FakeHop>{{"https://h/slow", FakeHop::Answer(200, "slow").Hanging()},
                                     {"https://h/fast", FakeHop::Answer(200, "fast")},
                                     {"https://h/late", FakeHop::Answer(200, "late")}},
      &log));
  std::vector<std::string> outcomes;
  client.Get("https://h/slow", [&](const Error& failure, const HttpsAnswer& answer) {
    outcomes.push_back(Outcome(failure, answer));
  });
  client.Get("https://h/fast", [&](const Error& failure, const HttpsAnswer& answer) {
    outcomes.push_back(Outcome(failure, answer));
    // Queued during the run that is then stopped, so Stop() has to drop it along with the hop
    // under way.
    client.Get("https://h/late",
               [&](const Error&, const HttpsAnswer&) { outcomes.push_back("late"); });
    client.Stop();
  });
  client.Run();
  EXPECT_EQ(outcomes, std::vector<std::string>{"200 fast"});
  // "end 0" is the slow request, the first one queued: its hop is ended at the transport while its
  // callback stays silent. The fast one has already ended and needs no such call.
  EXPECT_EQ(log, (std::vector<std::string>{"open 2", "start https://h/slow", "start https://h/fast",
                                           "end 0", "end batch"}));

  // Nothing of the stopped run comes back in the next.
  client.Get("https://h/fast", [&](const Error& failure, const HttpsAnswer& answer) {
    outcomes.push_back(Outcome(failure, answer));
  });
  // If the slow hop had survived the stop, this run would wait for it alone and the fake would
  // abort.
  client.Run();
  EXPECT_EQ(outcomes, (std::vector<std::string>{"200 fast", "200 fast"}));
}

TEST(HttpsClientTest, RefusesAnAddressWithControlBytesOrSpaces) {
  const struct {
    std::string address;
    std::string failure;
  } cases[] = {
      {"https://127.0.0.1:1/a\x01?apikey=s3cret",
       "parse \"https://127.0.0.1:1/a\x01?apikey=xxxxx\": invalid control character in address"},
      {"https://127.0.0.1:1/a?apikey=s3\ncret&b=1",
       "parse \"https://127.0.0.1:1/a?apikey=xxxxx&b=1\": invalid control character in address"},
      {"https://127.0.0.1:1/a b", "parse \"https://127.0.0.1:1/a b\": invalid space in address"},
  };
  HttpsClient client;
  std::vector<std::string> failures;
  for (const auto& row : cases) {
    client.Get(row.address, [&](const Error& failure, const HttpsAnswer&) {
      failures.push_back(failure.text());
    });
  }
  client.Run();
  ASSERT_EQ(failures.size(), std::size(cases));
  for (size_t index = 0; index < failures.size(); ++index) {
    EXPECT_EQ(failures[index], cases[index].failure) << "row " << index;
  }
}

TEST(HttpsClientTest, StopDropsTheRequestsStillUnderWay) {
  test_support::PriceServicesDouble& services = test_support::SharedDouble();
  services.SetRoutes({{"/fast", test_support::Route::Answer("fast")},
                      {"/slow", test_support::Route::Answer("slow").AfterDelay(5000)}});
  HttpsClient client;
  std::vector<std::string> bodies;
  const auto record = [&](const Error& failure, const HttpsAnswer& answer) {
    bodies.push_back(failure.ok() ? answer.body : failure.text());
    client.Stop();
  };
  // The slow request is queued first, so the result shows that answers are delivered as they
  // arrive, not in queue order.
  client.Get(services.BaseUrl() + "/slow", record);
  client.Get(services.BaseUrl() + "/fast", record);
  client.Run();
  // The slow answer is five seconds away, so Run() returned because of the stop and not because
  // both had finished.
  EXPECT_EQ(bodies, std::vector<std::string>{"fast"});

  // The client stays usable after a stop.
  client.Get(services.BaseUrl() + "/fast", record);
  client.Run();
  EXPECT_EQ(bodies, (std::vector<std::string>{"fast", "fast"}));
}

TEST(HttpsClientTest, PauseLeavesTheRequestsUnderWayForTheNextRun) {
  test_support::PriceServicesDouble& services = test_support::SharedDouble();
  // The delay is long enough for the fast answers to overtake the slow one in both runs, which the
  // expected order below depends on.
  services.SetRoutes({{"/fast", test_support::Route::Answer("fast")},
                      {"/slow", test_support::Route::Answer("slow").AfterDelay(300)}});
  HttpsClient client;
  std::vector<std::string> bodies;
  const auto record = [&](const Error& failure, const HttpsAnswer& answer) {
    bodies.push_back(failure.ok() ? answer.body : failure.text());
  };
  client.Get(services.BaseUrl() + "/slow", record);
  client.Get(services.BaseUrl() + "/fast", [&](const Error& failure, const HttpsAnswer& answer) {
    record(failure, answer);
    client.Pause();
  });
  client.Run();
  EXPECT_EQ(bodies, std::vector<std::string>{"fast"});

  // The slow request goes on where it was, beside one queued since.
  client.Get(services.BaseUrl() + "/fast", record);
  client.Run();
  EXPECT_EQ(bodies, (std::vector<std::string>{"fast", "fast", "slow"}));
  // Two fast requests and one slow: a slow request restarted by the second Run() would make four.
  EXPECT_EQ(services.Requests().size(), 3u) << "nothing was sent twice";
}

}  // namespace
}  // namespace vy::prices
