// Runs killed with SIGKILL at random moments, as a closed terminal, a
// crash or a power cut would end them: the data files must stay whole, and
// the next save must clear away whatever the killed runs left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/price_services_double.h"
#include "tests/support/target_system.h"
#include "tests/support/vy_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

// The amount `vy get wallet` shows for `code`, or nullopt when it shows none.
std::optional<double> ShownAmount(const std::string& listing, const std::string& code) {
  const size_t line = listing.find(code + ": ");
  if (line == std::string::npos) return std::nullopt;
  return std::strtod(listing.c_str() + line + code.size() + 2, nullptr);
}

TEST(KilledRunsTest, LeaveBothFilesWholeAndTheNextSaveClearsWhatTheyLeft) {
  TemporaryHome home;
  PriceServicesDouble services;
  services.SetRoutes({
      {"/v3/latest", Route::Answer(R"({"data":{"GBP":{"value":0.8}}})")},
      {"/api/ticker/BTC/USD", Route::Answer(R"({"ask":30000})")},
      {"/api/ticker/ETH/USD", Route::Answer(R"({"ask":2000})")},
  });
  std::filesystem::create_directory(home.DataDirectory());
  WriteFile(home.ProfilePath(), R"({"name":"Ada","token":"t0ken","baseCurrency":"GBP"})");
  WriteFile(home.WalletPath(), R"({"BTC":0,"ETH":1000})");
  Environment environment = home.Variables();
  environment["SSL_CERT_FILE"] = home.AsVyNamesIt(services.AuthorityFile());
  environment["VY_FIAT_API_BASE_URL"] = services.BaseUrl();
  environment["VY_TICKER_API_BASE_URL"] = services.BaseUrl();

  enum Kind { kBuy, kSell, kSetName, kReport };
  const std::vector<std::string> command_lines[] = {
      {"buy", "1", "BTC"}, {"sell", "1", "ETH"}, {"set", "name", "Grace"}, {}};
  // How long each kind of run took when last left to finish; the kill
  // comes at a random moment within that, or a little after.
  std::chrono::microseconds usual_length[] = {
      std::chrono::milliseconds(20), std::chrono::milliseconds(20), std::chrono::milliseconds(20),
      std::chrono::milliseconds(200)};
  // What a finished run leaves in the data directory.
  std::vector<std::string> left = {"profile.json", "wallet.json"};
  if (kSystem.lock_file != nullptr) left.insert(left.begin(), kSystem.lock_file);
  int started[4] = {}, finished[4] = {};
  int killed = 0, runs_followed_by_a_leftover = 0;
  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  SCOPED_TRACE("random seed " + std::to_string(seed));

  constexpr int kRuns = 160;
  for (int run = 0; run < kRuns; ++run) {
    const Kind kind = static_cast<Kind>(run % 4);
    const auto start = std::chrono::steady_clock::now();
    ChildProcess child = StartVy(command_lines[kind], environment);
    ASSERT_TRUE(child.running());
    ++started[kind];
    std::uniform_int_distribution<long> delay(0, usual_length[kind].count() * 6 / 5);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(child.pid(), SIGKILL);
    const int status = child.Wait();
    RunResult ended;  // its output was dropped, so it reads as having said nothing
    if (WIFEXITED(status)) ended.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
    if (const std::string failure = target::StartFailure(ended); !failure.empty()) {
      // vy never started (Wine's fault, see target::StartFailure): nothing
      // ran, so nothing was finished or killed.
      std::fprintf(stderr, "run %d: %s, so vy never started; not counted\n", run, failure.c_str());
    } else if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0) << "run " << run;
      ++finished[kind];
      usual_length[kind] = std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::steady_clock::now() - start);
    } else {
      ++killed;
      // Where runs take longer than assumed (vy.exe under Wine), kills
      // that all come too early would test nothing: aim later each time.
      usual_length[kind] = usual_length[kind] * 11 / 10;
    }
    if (Entries(home.DataDirectory()).size() > left.size()) {
      ++runs_followed_by_a_leftover;
    }
  }
  std::printf("%d of %d runs killed; a temporary file lay in the data directory after %d runs\n",
              killed, kRuns, runs_followed_by_a_leftover);

  const RunResult profile = RunVy(home, {"get", "profile"});
  EXPECT_EQ(profile.exit_status, 0);
  EXPECT_TRUE(profile.standard_output == "Name: Ada\nToken: *0ken\nBase Currency: GBP\n" ||
              profile.standard_output == "Name: Grace\nToken: *0ken\nBase Currency: GBP\n")
      << profile.standard_output;
  const RunResult wallet = RunVy(home, {"get", "wallet"});
  ASSERT_EQ(wallet.exit_status, 0);
  const std::optional<double> btc = ShownAmount(wallet.standard_output, "BTC");
  const std::optional<double> eth = ShownAmount(wallet.standard_output, "ETH");
  ASSERT_TRUE(btc && eth) << wallet.standard_output;
  // A killed run may have saved before it died; a finished one surely did.
  EXPECT_GE(*btc, finished[kBuy]);
  EXPECT_LE(*btc, started[kBuy]);
  EXPECT_GE(*eth, 1000 - started[kSell]);
  EXPECT_LE(*eth, 1000 - finished[kSell]);

  ASSERT_EQ(RunVy(home, {"buy", "0", "BTC"}).exit_status, 0);
  EXPECT_EQ(Entries(home.DataDirectory()), left);
}

}  // namespace
}  // namespace vy::e2e
