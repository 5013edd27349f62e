/*
 * Checks the HTTPS client's observable behaviour: which hops it starts, in what order, and what
 * text or answer each callback receives. The earlier tests drive it through a scripted in-memory
 * transport, which answers from a table and writes the client's calls into a log. The later ones
 * build a default Client, most of them sending to a shared local server double whose routes are
 * set before the requests are queued. In both, Get() queues a request and Run() makes the calls
 * back, so expectations are read after Run() returns. Results are mostly flattened to one string,
 * which lets a table row state status, body and failure together.
 */
#include "https/client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/price_services_double.h"

namespace vy::https {
namespace {

// What a hop to one address comes to on the stand-in transport.
struct FakeHop {
  long status = 0;  // 0: the hop fails before any answer
  // Handed to the client with the status; empty stands for an answer that names no redirect
  // target.
  std::string location;
  std::string body;
  std::string failure;  // with a status: the body broke off
  // Makes the client word the failure as `parse "..."` instead of `Get "..."`.
  bool unusable_address = false;
  // When set, failures name this address instead of the one the hop was started with, with its
  // apikey masked just the same.
  std::string rewritten_address;
  bool fails_to_start = false;  // fails inside Start()
  bool hangs = false;           // never ends on its own
  // The first this many hops of it end with their connection, before any
  // of the answer came (HopEnd::may_send_again).
  int unanswered = 0;
  bool too_large = false;  // a body past the size limit, not read on
  // The client writes the failure text from this value, so the rows that set it leave `failure`
  // empty.
  HopEnd::PassedLimit passed_limit = HopEnd::PassedLimit::kNone;

  static FakeHop Answer(long status, std::string body, std::string failure = "") {
    FakeHop hop;
    hop.status = status;
    hop.body = std::move(body);
    hop.failure = std::move(failure);
    return hop;
  }
  static FakeHop Redirect(long status, std::string location) {
    // The body "moved" shows up in an outcome when the client hands back the redirect answer
    // itself instead of following it, as in "304 moved".
    FakeHop hop = Answer(status, "moved");
    hop.location = std::move(location);
    return hop;
  }
  static FakeHop NoAnswer(std::string failure) {
    FakeHop hop;
    hop.failure = std::move(failure);
    return hop;
  }
  // This and the modifiers below change a copy and return it, so they can be chained onto a
  // temporary, as in Answer(200, "fine").UnansweredAtFirst(1), and leave the hop they were called
  // on as it was.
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
  FakeHop UnansweredAtFirst(int times) const {
    FakeHop hop = *this;
    hop.unanswered = times;
    return hop;
  }
  FakeHop TooLarge() const {
    FakeHop hop = *this;
    hop.too_large = true;
    return hop;
  }
  FakeHop Passing(HopEnd::PassedLimit limit) const {
    FakeHop hop = *this;
    hop.passed_limit = limit;
    return hop;
  }
};

// A transport that answers each hop from a table by its address, and logs
// what the client asks of it. Every hop under way that does not hang ends
// at the next Wait(), as libcurl reports every transfer done in one turn;
// `ended_per_wait` (when given) gets how many did at each.
class FakeTransport final : public Transport {
 public:
  // The table is taken by value because Wait() counts `unanswered` down in it. `log` and
  // `ended_per_wait` are borrowed and written to on later calls, so they must outlive the client
  // that owns this transport.
  FakeTransport(std::map<std::string, FakeHop> hops, std::vector<std::string>* log,
                std::string open_failure = "", std::vector<size_t>* ended_per_wait = nullptr)
      : hops_(std::move(hops)),
        log_(log),
        open_failure_(std::move(open_failure)),
        ended_per_wait_(ended_per_wait) {}

  Error Open(size_t requests) override {
    // Logged before the outcome is known, so a failed opening still leaves its line, and with it
    // the number of requests the client asked for.
    log_->push_back("open " + std::to_string(requests));
    return FailureOrSuccess(open_failure_);
  }
  void Start(RequestId request, std::string address, HopListener* listener) override {
    // Logged ahead of the table lookup. An address absent from the table makes at() throw, so a
    // test has to list each address it expects the client to reach.
    log_->push_back("start " + address);
    if (hops_.at(address).fails_to_start) {
      HopEnd end;
      end.failure = Error::Failure("cannot start");
      // The listener is called from inside Start(), before the client has control back. The hop is
      // not added to `under_way_`, so no later Wait() ends it a second time.
      return listener->OnEnd(request, std::move(end));
    }
    under_way_.emplace_back(request, std::move(address));
  }
  void Wait(HopListener* listener) override {
    std::vector<std::pair<RequestId, std::string>> ending;
    // Ending hops are moved out of `under_way_` before any listener call, because a callback can
    // lead the client back into Start() or End(), which change that vector. Walking it while
    // calling out could leave the loop on invalid iterators.
    std::erase_if(under_way_, [&](const auto& hop) {
      if (hops_.at(hop.second).hangs) return false;
      ending.push_back(hop);
      return true;
    });
    // With nothing left that can end, returning would let the client call Wait() again without
    // end. Aborting turns such a hang into a visible failure.
    if (ending.empty()) {
      ADD_FAILURE() << "the client waits for hops that never end";
      std::abort();
    }
    if (ended_per_wait_ != nullptr) ended_per_wait_->push_back(ending.size());
    // This walks the local copy and does not look at `under_way_` again, so a hop that ends in the
    // same turn is still reported after an earlier callback paused the client. The pause test
    // below depends on that.
    for (const auto& [request, address] : ending) {
      FakeHop& hop = hops_.at(address);
      if (hop.unanswered > 0) {
        // Counts down in the table itself, through the reference, so that the next Start() of this
        // address sees the lower number. With `unanswered` at 1 the first hop ends unanswered and
        // the second gets the answer.
        --hop.unanswered;
        HopEnd end;
        end.failure = Error::Failure("connection ended");
        end.may_send_again = true;
        listener->OnEnd(request, std::move(end));
        continue;
      }
      // A status of 0 skips the headers and goes straight to the failure. When OnHeaders() returns
      // false the client wants no more of the hop, and no OnEnd() follows for it.
      if (hop.status != 0 && !listener->OnHeaders(request, HopHeaders{hop.status, hop.location})) {
        continue;
      }
      HopEnd end;
      end.failure = FailureOrSuccess(hop.failure);
      end.unusable_address = hop.unusable_address;
      end.rewritten_address = hop.rewritten_address;
      end.body_too_large = hop.too_large;
      end.passed_limit = hop.passed_limit;
      // An oversized body is withheld, so the client has to build its failure from
      // `body_too_large` alone.
      if (hop.status != 0 && !hop.too_large) end.body = hop.body;
      listener->OnEnd(request, std::move(end));
    }
  }
  void End(RequestId request) override {
    log_->push_back("end " + std::to_string(request));
    // Takes the hop away without telling the listener. An id that is no longer under way removes
    // nothing but is still logged.
    std::erase_if(under_way_, [&](const auto& hop) { return hop.first == request; });
  }
  void EndBatch() override { log_->push_back("end batch"); }

 private:
  // The tables give no failure as "".
  static Error FailureOrSuccess(const std::string& failure) {
    return failure.empty() ? Error() : Error::Failure(failure);
  }

  std::map<std::string, FakeHop> hops_;
  std::vector<std::string>* log_;
  std::string open_failure_;
  std::vector<size_t>* ended_per_wait_;
  // Hops started and not yet ended, in the order they were started, which is also the order Wait()
  // reports them in.
  std::vector<std::pair<RequestId, std::string>> under_way_;
};

// What a request came to, in one line: its failure, or its status, body
// and body error.
std::string Outcome(const Error& failure, const Answer& answer) {
  // A broken body is not a failure of the request. Status 200, body `{"ask"` and a body error give
  // `200 {"ask" / Get "...": cut short`, while a failed request gives its failure text alone.
  if (!failure.ok()) return failure.text();
  return std::to_string(answer.status_code) + " " + answer.body +
         (answer.body_error.ok() ? "" : " / " + answer.body_error.text());
}

// `count` redirects in a row from https://h/0?apikey=s3cret, the last to
// an answer.
std::map<std::string, FakeHop> RedirectChain(int count) {
  // For a count of 2 the table holds /0 leading to /1, /1 leading to /2, and /2 answering "fine".
  // Targets are relative while the keys are absolute, so the chain also depends on the client
  // resolving each target against the current address.
  std::map<std::string, FakeHop> hops;
  for (int hop = 0; hop < count; ++hop) {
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
  // Declared before the client, so it is destroyed after the transport that holds a pointer to it.
  std::vector<std::string> unused_log;
  Client client(
      std::make_unique<FakeTransport>(std::move(hops), log != nullptr ? log : &unused_log));
  // Stays empty if the callback is not run, which matches none of the expected outcomes.
  std::string outcome;
  client.Get(address, [&](const Error& failure, const Answer& answer) {
    outcome = Outcome(failure, answer);
  });
  client.Run();
  return outcome;
}

// Nine redirects mean ten hops, /0 to /9. With ten, the hop to /9 is still made, but its redirect
// to /10 is refused: the failure names /10 although the hop count stays at 10.
TEST(HttpsClientRedirectTest, FollowsNineRedirectsInARowAndRefusesTheTenth) {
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
    // The batch is closed after a refused chain just as after a successful one.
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
    EXPECT_EQ(GetOnce({{"https://h/a", FakeHop::Redirect(row.status, row.location)},
                       {"https://h/b", FakeHop::Answer(200, "at b")}},
                      "https://h/a"),
              row.outcome);
  }
}

TEST(HttpsClientRedirectTest, RefusesARedirectOffHttpsAndSendsNothingThere) {
  const struct {
    std::string location;
    std::string outcome;
  } cases[] = {
      {"http://h/b?apikey=s3cret",
       "Get \"http://h/b?apikey=xxxxx\": refused a redirect to an address that is not https"},
      {"HTTP://h/b", "Get \"HTTP://h/b\": refused a redirect to an address that is not https"},
      {"ftp://h/b", "Get \"ftp://h/b\": refused a redirect to an address that is not https"},
      {"HTTPS://h/b", "200 at b"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.location);
    std::vector<std::string> log;
    EXPECT_EQ(GetOnce({{"https://h/a?apikey=s3cret", FakeHop::Redirect(302, row.location)},
                       {"HTTPS://h/b", FakeHop::Answer(200, "at b")}},
                      "https://h/a?apikey=s3cret", &log),
              row.outcome);
    EXPECT_EQ(std::count(log.begin(), log.end(), "start " + row.location),
              row.location.starts_with("HTTPS") ? 1 : 0);
  }
}

TEST(HttpsClientTest, GivesEachServerAtMostAHundredHopsAtOnce) {
  // Whatever the server speaks: over HTTP/2 they share a connection, over
  // HTTP/1.1 each has its own.
  std::map<std::string, FakeHop> hops;
  std::vector<std::string> addresses;
  for (int i = 0; i < 250; ++i) addresses.push_back("https://h/" + std::to_string(i));
  for (int i = 0; i < 30; ++i) addresses.push_back("https://other/" + std::to_string(i));
  for (const std::string& address : addresses) hops[address] = FakeHop::Answer(200, "ok");
  std::vector<std::string> log;
  std::vector<size_t> ended_per_wait;
  Client client(std::make_unique<FakeTransport>(hops, &log, "", &ended_per_wait));
  int answered = 0;
  for (const std::string& address : addresses) {
    client.Get(address, [&](const Error& failure, const Answer&) { answered += failure.ok(); });
  }
  client.Run();
  EXPECT_EQ(answered, 280);
  // The cap is counted per server. The first turn takes 100 of the 250 hops for h and all 30 for
  // other, 130 in all; the next takes 100 more for h, and the last the remaining 50.
  EXPECT_EQ(ended_per_wait, (std::vector<size_t>{130, 100, 50}));
  // Open() is told how many hops may be under way at once, 100 + 30, and not the 280 requests
  // queued.
  EXPECT_EQ(log.front(), "open 130");
}

// One resend is allowed per hop. With two unanswered hops the second failure is final, so the
// address is started twice and the request then fails with the connection's own reason.
TEST(HttpsClientTest, SendsAgainOnceAHopWhoseConnectionEndedBeforeAnyAnswer) {
  const struct {
    int unanswered;
    std::string outcome;
    size_t starts;
  } cases[] = {
      {0, "200 fine", 1},
      {1, "200 fine", 2},
      // A server that never answers is not asked for ever.
      {2, "Get \"https://h/a?apikey=xxxxx\": connection ended", 2},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.unanswered);
    std::vector<std::string> log;
    EXPECT_EQ(GetOnce({{"https://h/a?apikey=s3cret",
                        FakeHop::Answer(200, "fine").UnansweredAtFirst(row.unanswered)}},
                      "https://h/a?apikey=s3cret", &log),
              row.outcome);
    EXPECT_EQ(std::count(log.begin(), log.end(), "start https://h/a?apikey=s3cret"), row.starts);
  }
}

// Each row is reached through a redirect from /a, so a failure that names /b shows that the client
// reports the address it had got to and not the one it was asked for.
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
      {FakeHop::Answer(200, "{\"ask\"", "cut short"),
       "200 {\"ask\" / Get \"https://h/b?apikey=xxxxx\": cut short"},
      {FakeHop::Answer(500, "oops"), "500 oops"},
      {FakeHop::Answer(200, "").TooLarge(),
       "Get \"https://h/b?apikey=xxxxx\": the answer is larger than 1048576 bytes"},
      {FakeHop::NoAnswer("").Passing(HopEnd::PassedLimit::kConnectionSetup),
       "Get \"https://h/b?apikey=xxxxx\": no connection set up within 30 seconds"},
      {FakeHop::NoAnswer("").Passing(HopEnd::PassedLimit::kHandshake),
       "Get \"https://h/b?apikey=xxxxx\": TLS handshake not done within 10 seconds"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.outcome);
    // The redirect target carries its own apikey, so the masking expected in the rows is that of
    // the redirected address.
    EXPECT_EQ(GetOnce({{"https://h/a?apikey=s3cret", FakeHop::Redirect(302, "/b?apikey=s3cret")},
                       {"https://h/b?apikey=s3cret", row.last_hop}},
                      "https://h/a?apikey=s3cret"),
              row.outcome);
  }
}

// An address that cannot be parsed keeps its own failure even though the stack failed to open; the
// other request gets the opening failure under its own masked address.
TEST(HttpsClientTest, FailsEveryRequestWithoutStartingAnyWhenTheStackCannotOpen) {
  std::vector<std::string> log;
  Client client(std::make_unique<FakeTransport>(std::map<std::string, FakeHop>{}, &log,
                                                "cannot load libcurl.so.4: gone"));
  std::vector<std::string> outcomes;
  for (const char* address : {"https://h/a?apikey=s3cret", "https://h/b c"}) {
    client.Get(address, [&](const Error& failure, const Answer& answer) {
      outcomes.push_back(Outcome(failure, answer));
    });
  }
  client.Run();
  EXPECT_EQ(outcomes, (std::vector<std::string>{
                          "Get \"https://h/a?apikey=xxxxx\": cannot load libcurl.so.4: gone",
                          "parse \"https://h/b c\": invalid space in address"}));
  // Both requests are counted in the opening, the unparsable one included, and the batch is closed
  // even though Open() failed.
  EXPECT_EQ(log, (std::vector<std::string>{"open 2", "end batch"}));
}

TEST(HttpsClientTest, PauseHoldsWhatEndsMeanwhileForTheNextRunAndStartsNothingMore) {
  std::vector<std::string> log;
  Client client(std::make_unique<FakeTransport>(
      std::map<std::string, FakeHop>{{"https://h/a", FakeHop::NoAnswer("").FailingToStart()},
                                     {"https://h/b", FakeHop::Answer(200, "b")},
                                     {"https://h/c", FakeHop::Answer(200, "c")},
                                     {"https://h/d", FakeHop::Answer(200, "d")}},
      &log));
  std::vector<std::string> outcomes;
  const auto record = [&](const Error& failure, const Answer& answer) {
    outcomes.push_back(Outcome(failure, answer));
  };
  const auto record_and_pause = [&](const Error& failure, const Answer& answer) {
    record(failure, answer);
    client.Pause();
  };
  // The first fails as it starts and pauses the run: the second waits.
  client.Get("https://h/a", record_and_pause);
  client.Get("https://h/b", record_and_pause);
  client.Get("https://h/c", record);
  client.Run();
  EXPECT_EQ(outcomes, std::vector<std::string>{"Get \"https://h/a\": cannot start"});
  // No "end batch" here: a paused run leaves its batch open, and the second run below carries on
  // without opening again.
  EXPECT_EQ(log, (std::vector<std::string>{"open 3", "start https://h/a"}));

  // b pauses the run, and c, ending beside it, is held for the next.
  client.Run();
  // "200 c" is missing although c ended in the same turn as b. The client holds it instead of
  // calling back after the pause.
  EXPECT_EQ(outcomes, (std::vector<std::string>{"Get \"https://h/a\": cannot start", "200 b"}));
  client.Get("https://h/d", record);
  client.Run();
  EXPECT_EQ(outcomes, (std::vector<std::string>{"Get \"https://h/a\": cannot start", "200 b",
                                                "200 c", "200 d"}));
  // The held answer of c is delivered without a second start. The request for d, queued while the
  // batch was still open, gets an opening of its own for one request, and the batch is closed
  // once, when nothing is left.
  EXPECT_EQ(log, (std::vector<std::string>{"open 3", "start https://h/a", "start https://h/b",
                                           "start https://h/c", "open 1", "start https://h/d",
                                           "end batch"}));
}

// Stop() is called from within a callback while one hop hangs and another request has just been
// queued. The hanging hop has to be ended at the transport, and the queued one must not start.
TEST(HttpsClientTest, StopEndsTheHopsUnderWayWithoutCallingThemBack) {
  std::vector<std::string> log;
  Client client(std::make_unique<FakeTransport>(
      std::map<std::string, FakeHop>{{"https://h/slow", FakeHop::Answer(200, "slow").Hanging()},
                                     {"https://h/fast", FakeHop::Answer(200, "fast")},
                                     {"https://h/late", FakeHop::Answer(200, "late")}},
      &log));
  std::vector<std::string> outcomes;
  client.Get("https://h/slow", [&](const Error& failure, const Answer& answer) {
    outcomes.push_back(Outcome(failure, answer));
  });
  client.Get("https://h/fast", [&](const Error& failure, const Answer& answer) {
    outcomes.push_back(Outcome(failure, answer));
    client.Get("https://h/late", [&](const Error&, const Answer&) { outcomes.push_back("late"); });
    client.Stop();
  });
  client.Run();
  EXPECT_EQ(outcomes, std::vector<std::string>{"200 fast"});
  // Id 0 is the slow request, the first one queued. The fast hop had already ended, so it needs no
  // End(), and /late has no start line.
  EXPECT_EQ(log, (std::vector<std::string>{"open 2", "start https://h/slow", "start https://h/fast",
                                           "end 0", "end batch"}));

  // Nothing of the stopped run comes back in the next.
  client.Get("https://h/fast", [&](const Error& failure, const Answer& answer) {
    outcomes.push_back(Outcome(failure, answer));
  });
  // A slow hop left over from the stopped run would make this Wait() abort once the fast one was
  // done, and a surviving /late would add its own entry.
  client.Run();
  EXPECT_EQ(outcomes, (std::vector<std::string>{"200 fast", "200 fast"}));
}

// The failures begin with "parse", so these addresses are turned down before a connection is
// tried. A control byte is shown escaped, as \x01, so that it cannot garble the text; the newline
// lies inside the key and disappears with the masking, while the b=1 after it is kept.
TEST(HttpsClientTest, RefusesAnAddressWithControlBytesOrSpaces) {
  const struct {
    std::string address;
    std::string failure;
  } cases[] = {
      {"https://127.0.0.1:1/a\x01?apikey=s3cret",
       "parse \"https://127.0.0.1:1/a\\x01?apikey=xxxxx\": invalid control character in address"},
      {"https://127.0.0.1:1/a?apikey=s3\ncret&b=1",
       "parse \"https://127.0.0.1:1/a?apikey=xxxxx&b=1\": invalid control character in address"},
      {"https://127.0.0.1:1/a b", "parse \"https://127.0.0.1:1/a b\": invalid space in address"},
  };
  Client client;
  std::vector<std::string> failures;
  for (const auto& row : cases) {
    client.Get(row.address,
               [&](const Error& failure, const Answer&) { failures.push_back(failure.text()); });
  }
  client.Run();
  // Stops the test here on a mismatch, since the loop below indexes `cases` by the position of
  // each failure.
  ASSERT_EQ(failures.size(), std::size(cases));
  for (size_t index = 0; index < failures.size(); ++index) {
    EXPECT_EQ(failures[index], cases[index].failure) << "row " << index;
  }
}

TEST(HttpsClientTest, StopDropsTheRequestsStillUnderWay) {
  test_support::PriceServicesDouble& services = test_support::SharedDouble();
  services.SetRoutes({{"/fast", test_support::Route::Answer("fast")},
                      {"/slow", test_support::Route::Answer("slow").AfterDelay(5000)}});
  Client client;
  std::vector<std::string> bodies;
  const auto record = [&](const Error& failure, const Answer& answer) {
    bodies.push_back(failure.ok() ? answer.body : failure.text());
    // Stops at the first answer whichever it is, so a slow request that survived the stop would
    // show up as a second body.
    client.Stop();
  };
  client.Get(services.BaseUrl() + "/slow", record);
  client.Get(services.BaseUrl() + "/fast", record);
  client.Run();
  EXPECT_EQ(bodies, std::vector<std::string>{"fast"});

  // The client stays usable after a stop.
  client.Get(services.BaseUrl() + "/fast", record);
  client.Run();
  EXPECT_EQ(bodies, (std::vector<std::string>{"fast", "fast"}));
}

// Unlike Stop(), Pause() keeps the transfer alive. The slow request is queued first but delayed,
// so the fast one ends first and pauses the run while the slow one is still waiting for its
// answer.
TEST(HttpsClientTest, PauseLeavesTheRequestsUnderWayForTheNextRun) {
  test_support::PriceServicesDouble& services = test_support::SharedDouble();
  services.SetRoutes({{"/fast", test_support::Route::Answer("fast")},
                      {"/slow", test_support::Route::Answer("slow").AfterDelay(300)}});
  Client client;
  std::vector<std::string> bodies;
  const auto record = [&](const Error& failure, const Answer& answer) {
    bodies.push_back(failure.ok() ? answer.body : failure.text());
  };
  client.Get(services.BaseUrl() + "/slow", record);
  client.Get(services.BaseUrl() + "/fast", [&](const Error& failure, const Answer& answer) {
    record(failure, answer);
    client.Pause();
  });
  client.Run();
  EXPECT_EQ(bodies, std::vector<std::string>{"fast"});

  // The slow request goes on where it was, beside one queued since.
  client.Get(services.BaseUrl() + "/fast", record);
  client.Run();
  EXPECT_EQ(bodies, (std::vector<std::string>{"fast", "fast", "slow"}));
  // One send of /slow and two of /fast. A fourth would mean that the paused request had been
  // started over.
  EXPECT_EQ(services.Requests().size(), 3u) << "nothing was sent twice";
}

// What each GET of `paths` on the double comes to, in the order asked.
std::vector<std::string> GetFromTheDouble(const std::vector<std::string>& paths) {
  const test_support::PriceServicesDouble& services = test_support::SharedDouble();
  Client client;
  // Sized before any request is queued, so each callback can write to its own slot whatever order
  // the answers come in, and no reallocation moves the slots.
  std::vector<std::string> outcomes(paths.size());
  for (size_t index = 0; index < paths.size(); ++index) {
    client.Get(services.BaseUrl() + paths[index],
               [&outcomes, index](const Error& failure, const Answer& answer) {
                 outcomes[index] = Outcome(failure, answer);
               });
  }
  client.Run();
  return outcomes;
}

// The limit is inclusive: a body of exactly kMostBodyBytes passes and one byte more fails. It
// applies to the expanded body, not the bytes sent, and the endless route can end only if the
// client stops reading by itself.
TEST(HttpsClientTest, FailsAnAnswerLargerThanTheLimitWithoutReadingOn) {
  test_support::PriceServicesDouble& services = test_support::SharedDouble();
  using test_support::Route;
  const std::string limit(kMostBodyBytes, 'x');
  // The size is written out here while `limit` is built from kMostBodyBytes, so the two have to be
  // kept in step.
  const std::string too_large = ": the answer is larger than 1048576 bytes";
  services.SetRoutes({
      {"/at-limit", Route::Answer(limit)},
      {"/past-limit", Route::Answer(limit + "x")},
      // 16 MiB once expanded, a few kilobytes as sent.
      {"/expands-past-limit",
       Route::Answer(std::string(1024, ' ')).Repeated(16 << 10).Compressed()},
      {"/endless", Route::Answer(R"({"ask":1})").Endless()},
  });
  std::vector<std::string> outcomes =
      GetFromTheDouble({"/at-limit", "/past-limit", "/expands-past-limit", "/endless"});
  // A whole megabyte would say little in a failure.
  if (outcomes[0] == "200 " + limit) outcomes[0] = "200 and the whole body";
  EXPECT_EQ(outcomes, (std::vector<std::string>{
                          "200 and the whole body",
                          "Get \"" + services.BaseUrl() + "/past-limit\"" + too_large,
                          "Get \"" + services.BaseUrl() + "/expands-past-limit\"" + too_large,
                          "Get \"" + services.BaseUrl() + "/endless\"" + too_large,
                      }));
}

// The rule of one resend, checked on real connections: a path that hangs up once recovers, one
// that hangs up twice fails, and one cut off in mid-answer is not asked again.
TEST(HttpsClientTest, SendsAgainOnceARequestWhoseConnectionClosedUnanswered) {
  test_support::PriceServicesDouble& services = test_support::SharedDouble();
  using test_support::Route;
  std::map<std::string, Route> routes = {
      {"/twice", Route::Answer("ok").HangingUpFirst(2)},
      // The answer had begun: what came is the server's, and stands.
      {"/broken", Route::Answer("{\"ask\":1}").CutShort()},
  };
  std::vector<std::string> paths = {"/twice", "/broken"};
  // All twenty are queued in one run, so the resends have to work side by side, each ending at its
  // own request.
  for (int index = 0; index < 20; ++index) {
    paths.push_back("/once/" + std::to_string(index));
    routes[paths.back()] = Route::Answer("ok").HangingUpFirst(1);
  }
  services.SetRoutes(routes);
  const std::vector<std::string> outcomes = GetFromTheDouble(paths);
  // Checked by shape and not by full text, since the reason after the address is whatever the
  // transfer reports for the lost connection.
  EXPECT_TRUE(test_support::IsFailedRequest(outcomes[0], services.BaseUrl() + "/twice"))
      << outcomes[0];
  EXPECT_TRUE(
      outcomes[1].starts_with("200 {\"ask\":1} / Get \"" + services.BaseUrl() + "/broken\": "))
      << outcomes[1];
  EXPECT_EQ(std::vector<std::string>(outcomes.begin() + 2, outcomes.end()),
            std::vector<std::string>(20, "200 ok"));
  const std::vector<std::string> requests = services.Requests();
  // Counted at the server, which shows what was really sent: two attempts each for /twice and
  // /once/7, and a single one for /broken.
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "/twice"), 2);
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "/broken"), 1);
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "/once/7"), 2);
}

TEST(HttpsClientTest, SendsNothingToWhereARedirectOffHttpsPoints) {
  test_support::PriceServicesDouble& services = test_support::SharedDouble();
  // Were anything sent there, the failure would be the refused connection.
  const std::string plain = "http://127.0.0.1:" + std::to_string(test_support::ClosedPort());
  services.SetRoutes({{"/a", test_support::Route::RedirectTo(plain + "/b?apikey=s3cret")}});
  EXPECT_EQ(GetFromTheDouble({"/a?apikey=s3cret"}),
            std::vector<std::string>{"Get \"" + plain +
                                     "/b?apikey=xxxxx\": refused a redirect to an address that "
                                     "is not https"});
  EXPECT_EQ(services.Requests(), std::vector<std::string>{"/a?apikey=s3cret"});
}

TEST(HttpsClientTest, KeepsNoCookieFromOneAnswerForTheNextRequest) {
  test_support::PriceServicesDouble& services = test_support::SharedDouble();
  services.SetRoutes({
      {"/set", test_support::Route::RedirectTo("/check").SettingCookie("a=1; Path=/")},
      {"/check", test_support::Route::Answer("fine").SettingCookie("b=2; Path=/")},
  });
  // Covers two ways a cookie could travel: along the redirect from /set to /check, and between
  // requests of one client. The single GET after it uses a new client, so it covers carrying over
  // between clients.
  EXPECT_EQ(GetFromTheDouble({"/set", "/check"}),
            (std::vector<std::string>{"200 fine", "200 fine"}));
  EXPECT_EQ(GetFromTheDouble({"/check"}), std::vector<std::string>{"200 fine"});
  // /set, the /check it redirects to and the direct /check make three, and the new client's /check
  // is the fourth. This shows that the empty cookie list below comes from requests that did
  // arrive.
  EXPECT_EQ(services.Requests().size(), 4u);
  EXPECT_EQ(services.CookiesSent(), std::vector<std::string>{});
}

// The limit applies to each request's own handshake. If the wait behind the first request counted
// against the second, the second would fail for another reason than a stalled handshake.
TEST(HttpsClientTest, GivesUpAStalledHandshakeOfEachRequest) {
  // Both requests to the same silent server: the second waits for the
  // first's connection, and has a handshake of its own after.
  const std::string silent =
      "https://127.0.0.1:" + std::to_string(test_support::SharedDouble().StallPort());
  Client client;
  std::vector<std::string> failures(2);
  for (size_t index : {0, 1}) {
    client.Get(silent + "/" + std::to_string(index),
               [&failures, index](const Error& failure, const Answer&) {
                 failures[index] = failure.text();
               });
  }
  client.Run();
  for (size_t index : {0, 1}) {
    const std::string address = silent + "/" + std::to_string(index);
    // Has to hold before the prefix is cut off below: substr() throws when the text is shorter
    // than the prefix.
    ASSERT_TRUE(test_support::IsFailedRequest(failures[index], address)) << failures[index];
    const std::string reason = failures[index].substr(("Get \"" + address + "\": ").size());
    EXPECT_TRUE(test_support::IsStalledHandshakeReason(reason)) << failures[index];
  }
}

}  // namespace
}  // namespace vy::https
