/*
 * Runs the get, set and reset commands against files in a temporary home and compares the printed
 * lines, the error text and the bytes left on disk. ProfileScenario supplies a saved profile, a
 * context that collects the output and the expected text of the profile file. The tests build a
 * new scenario for each case, so none sees the files or lines of another. For failed renames and
 * folder syncs, a FaultInjectingFileSystem is told which call to fail and then handed to the
 * context.
 */
#include "commands/get_set_reset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/timestamp.h"
#include "tests/support/fault_injecting_file_system.h"
#include "tests/support/files.h"
#include "tests/support/home_data_files.h"
#include "tests/support/temporary_home.h"

namespace vy::commands {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// What the wallet file holds: its text, or nothing at all.
constexpr const char* kNoFile = nullptr;

// When the runs of these tests started.
constexpr char kStartTime[] = "2024-03-05T18:40:00.5+01:00";

// A home with Ada's profile saved (token "t0ken", GBP) and the lines the
// commands write there.
class ProfileScenario {
 public:
  ProfileScenario() {
    home_.MakeDataDirectory();
    // Assigned here and not in an initializer, because home_ is declared after the profile and
    // does not exist yet when that member is built.
    profile = AdasProfile(home_);
    // Reset gets the profile itself as the defaults to write, which puts Ada's fields on disk and
    // leaves object and file alike.
    EXPECT_TRUE(profile.Reset(DataFilesIn(home_), profile).ok());
  }

  // A context on the real file system, or on `file_system`.
  Context MakeContext(platform::FileSystem* file_system = platform::SystemFileSystem()) {
    Context context{DataFilesIn(home_, file_system)};
    EXPECT_TRUE(ParseRfc3339(kStartTime, &context.start_time).ok());
    // The callback holds a pointer to this scenario, so the context must not be used once the
    // scenario is gone. clock and warn keep their defaults; a test that expects warnings replaces
    // warn itself.
    context.write_line = [this](std::string_view text) { lines.emplace_back(text); };
    return context;
  }

  // The profile file as a save of these fields writes it.
  std::string SavedProfile(const std::string& name, const std::string& token,
                           const std::string& currency) const {
    // Spelled out by hand, so it also pins the order of the members and the spacing. The last
    // check stays at the zero time and amount 0, as a set command has to leave both alone. The
    // path is escaped because Windows paths hold backslashes, which JSON does not take bare.
    return "{\"name\":\"" + name + "\",\"token\":\"" + token + "\",\"baseCurrency\":\"" + currency +
           "\",\"fileUrl\":\"" + JsonEscaped(home_.ProfilePathAsVyNamesIt()) +
           "\",\"lastCheckedTime\":\"0001-01-01T00:00:00Z\",\"lastCheckedAmount\":0}";
  }

  const TemporaryHome& home() const { return home_; }

  store::Profile profile;
  std::vector<std::string> lines;

 private:
  TemporaryHome home_;
};

// Success becomes the empty text, so one comparison checks both whether a command failed and with
// which words.
std::string ErrorText(const Error& error) { return error.ok() ? "" : error.text(); }

// A token of four characters is masked whole; of a longer one the last four stay readable, so 12
// characters give eight stars and "89ab". The accented token has five characters in eight bytes
// and gets one star, where counting bytes would give four.
TEST(GetProfileCommandTest, PrintsTheThreeLinesWithTheTokenMasked) {
  const struct {
    const char* token;
    const char* line;
  } cases[] = {
      {"0123456789ab", "Name: Ada\nToken: ********89ab\nBase Currency: GBP\n"},
      {"abcd", "Name: Ada\nToken: ****\nBase Currency: GBP\n"},
      {"", "Name: Ada\nToken: \nBase Currency: GBP\n"},
      // Masked by character, not by byte.
      {"\xC3\xA9t\xC3\xA9s\xC3\xA9", "Name: Ada\nToken: *t\xC3\xA9s\xC3\xA9\nBase Currency: GBP\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.token);
    ProfileScenario scenario;
    // Changed in memory only: the file still holds "t0ken", so the printed line shows that the
    // command works from the profile it is handed.
    scenario.profile.Token = row.token;
    EXPECT_EQ(ErrorText(GetProfile(scenario.MakeContext(), scenario.profile)), "");
    EXPECT_EQ(scenario.lines, std::vector<std::string>{row.line});
  }
}

// Rounding works on the stored double, not on the typed digits: 2.675 is held as slightly less
// than that, so it prints as 2.67. A null holding counts as 0, and "dust" comes last because
// lower-case letters follow upper-case ones in byte order.
TEST(GetWalletCommandTest, PrintsEachHoldingWithTwoDecimalsInByteOrder) {
  const struct {
    const char* what;
    const char* wallet_before;  // kNoFile: no wallet file
    std::string error;
    std::vector<std::string> lines;
    const char* wallet_after;
  } cases[] = {
      {"a missing wallet is made empty", kNoFile, "", {}, "{}"},
      {"holdings in byte order",
       "{\"DOGE\":1000000,\"BTC\":1.5,\"dust\":0.004,\"ETH\":2.675,\"X\":null}",
       "",
       {"BTC: 1.50\n", "DOGE: 1000000.00\n", "ETH: 2.67\n", "X: 0.00\n", "dust: 0.00\n"},
       "{\"DOGE\":1000000,\"BTC\":1.5,\"dust\":0.004,\"ETH\":2.675,\"X\":null}"},
      {"a holding that is not a number",
       "{\"BTC\":true}",
       "json: cannot read boolean into map entry \"BTC\" of type number",
       {},
       "{\"BTC\":true}"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    ProfileScenario scenario;
    if (row.wallet_before) WriteFile(scenario.home().WalletPath(), row.wallet_before);
    EXPECT_EQ(ErrorText(GetWallet(scenario.MakeContext())), row.error);
    EXPECT_EQ(scenario.lines, row.lines);
    // Printing must not rewrite the file, so the holdings row expects its original member order
    // back, not the sorted one that was printed.
    EXPECT_EQ(ReadFile(scenario.home().WalletPath()), row.wallet_after);
  }
}

using Setter =
    std::function<Error(const Context&, store::Profile*, const std::vector<std::string>&)>;

// Only the first argument counts, so "Hopper" is dropped. A missing argument acts like the empty
// text, which clears a token but is refused as a name or currency. Currencies are upper-cased
// before they are checked, which is why "jpy" is refused as JPY.
TEST(SetCommandTest, SavesTheChangeOrRefusesItAndKeepsTheFile) {
  const struct {
    const char* what;
    Setter setter;
    std::vector<std::string> arguments;
    std::string error;
    // The fields the file holds afterwards.
    const char* name;
    const char* token;
    const char* currency;
  } cases[] = {
      {"set name", SetName, {"Grace", "Hopper"}, "", "Grace", "t0ken", "GBP"},
      {"set name to a space", SetName, {" "}, "", " ", "t0ken", "GBP"},
      {"set name to nothing", SetName, {""}, "name cannot be empty", "Ada", "t0ken", "GBP"},
      {"set name without a value", SetName, {}, "name cannot be empty", "Ada", "t0ken", "GBP"},
      {"set token", SetToken, {"0123456789ab"}, "", "Ada", "0123456789ab", "GBP"},
      {"set token without a value clears it", SetToken, {}, "", "Ada", "", "GBP"},
      {"set currency upper-cases it", SetCurrency, {"usd"}, "", "Ada", "t0ken", "USD"},
      {"set currency in mixed case", SetCurrency, {"Eur"}, "", "Ada", "t0ken", "EUR"},
      {"set currency outside the three",
       SetCurrency,
       {"jpy"},
       "base currency must be GBP, USD or EUR, not JPY",
       "Ada",
       "t0ken",
       "GBP"},
      {"set currency without a value",
       SetCurrency,
       {},
       "base currency must be GBP, USD or EUR, not ",
       "Ada",
       "t0ken",
       "GBP"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    ProfileScenario scenario;
    EXPECT_EQ(ErrorText(row.setter(scenario.MakeContext(), &scenario.profile, row.arguments)),
              row.error);
    EXPECT_EQ(scenario.lines, std::vector<std::string>{});
    // The whole file is compared, so a refused value must leave Ada's fields as they were and an
    // accepted one must change its own field only.
    EXPECT_EQ(ReadFile(scenario.home().ProfilePath()),
              scenario.SavedProfile(row.name, row.token, row.currency));
  }
}

TEST(SetCommandTest, AFailedSaveIsTheErrorAndTheFileKeepsItsBytes) {
  const struct {
    const char* what;
    Setter setter;
    std::vector<std::string> arguments;
  } cases[] = {
      {"set name", SetName, {"Grace"}},
      {"set token", SetToken, {"abc"}},
      {"set currency", SetCurrency, {"eur"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    ProfileScenario scenario;
    const std::string before = ReadFile(scenario.home().ProfilePath());
    // The scenario has already saved its profile through the real file system, so that save does
    // not count and the first rename seen here is the setter's.
    FaultInjectingFileSystem file_system(scenario.home().DataDirectory());
    file_system.FailCall(FaultInjectingFileSystem::Call::kRename, 1);
    EXPECT_EQ(
        ErrorText(row.setter(scenario.MakeContext(&file_system), &scenario.profile, row.arguments)),
        "rename " + scenario.home().ProfilePath() + ": injected failure");
    EXPECT_EQ(scenario.lines, std::vector<std::string>{});
    EXPECT_EQ(ReadFile(scenario.home().ProfilePath()), before);
  }
}

// Whether `warnings` is the one that a save of `path` whose folder's sync
// failed gives: the folder follows, as the system names it (Windows in a
// form of its own).
void ExpectNotDurableWarning(const std::vector<std::string>& warnings, const std::string& path) {
  // ASSERT and not EXPECT, since the lines below index warnings[0]. A failure leaves only this
  // helper, not the test that called it.
  ASSERT_EQ(warnings.size(), 1u);
  const std::string saved = path + " is saved, but may not survive a power cut: sync directory ";
  EXPECT_EQ(warnings[0].substr(0, saved.size()), saved) << warnings[0];
  EXPECT_NE(warnings[0].find(": injected failure"), std::string::npos) << warnings[0];
}

// Once the rename is made, so is the change: the setter succeeds and warns
// that a power cut may take it back.
TEST(SetCommandTest, ASaveWhoseFolderCannotBeSyncedIsMadeAndWarnedOf) {
  const struct {
    const char* what;
    Setter setter;
    std::vector<std::string> arguments;
    std::string name, token, currency;
  } cases[] = {
      {"set name", SetName, {"Grace"}, "Grace", "t0ken", "GBP"},
      {"set token", SetToken, {"abc"}, "Ada", "abc", "GBP"},
      {"set currency", SetCurrency, {"eur"}, "Ada", "t0ken", "EUR"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    ProfileScenario scenario;
    FaultInjectingFileSystem file_system(scenario.home().DataDirectory());
    file_system.FailCall(FaultInjectingFileSystem::Call::kSyncDirectory, 1);
    Context context = scenario.MakeContext(&file_system);
    std::vector<std::string> warnings;
    context.warn = [&warnings](std::string_view text) { warnings.emplace_back(text); };
    // The empty text shows that WarnIfNotDurable turned the NotDurable result into success; the
    // warning checked below is then the only trace of the failed sync.
    EXPECT_EQ(ErrorText(row.setter(context, &scenario.profile, row.arguments)), "");
    EXPECT_EQ(scenario.lines, std::vector<std::string>{});
    EXPECT_EQ(ReadFile(scenario.home().ProfilePath()),
              scenario.SavedProfile(row.name, row.token, row.currency));
    ExpectNotDurableWarning(warnings, scenario.home().ProfilePath());
  }
}

// The profile file as `reset` writes it: the defaults, no path, and the
// time the run started.
std::string DefaultProfileText() {
  // The start time is compared as text, so reading kStartTime and writing it back must keep both
  // the half second and the +01:00 offset.
  return "{\"name\":\"Chief\",\"token\":\"\",\"baseCurrency\":\"GBP\",\"fileUrl\":\"\","
         "\"lastCheckedTime\":\"" +
         std::string(kStartTime) + "\",\"lastCheckedAmount\":0}";
}

TEST(ResetCommandTest, WritesTheDefaultsOfWhatItIsToldToReset) {
  const struct {
    const char* what;
    ResetTarget target;
    // The two flags say which file must change. The other must keep its bytes, so a reset that
    // writes more than it was told to fails its row.
    bool profile_reset;
    bool wallet_reset;
  } cases[] = {
      {"both", ResetTarget::kBoth, true, true},
      {"the profile", ResetTarget::kProfile, true, false},
      {"the wallet", ResetTarget::kWallet, false, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    ProfileScenario scenario;
    const std::string profile_before = ReadFile(scenario.home().ProfilePath());
    // A wallet with a holding, so that a reset to "{}" can be told from a wallet left alone.
    WriteFile(scenario.home().WalletPath(), "{\"BTC\":1}");
    EXPECT_EQ(ErrorText(Reset(scenario.MakeContext(), scenario.profile, row.target)), "");
    EXPECT_EQ(scenario.lines, std::vector<std::string>{});
    EXPECT_EQ(ReadFile(scenario.home().ProfilePath()),
              row.profile_reset ? DefaultProfileText() : profile_before);
    EXPECT_EQ(ReadFile(scenario.home().WalletPath()), row.wallet_reset ? "{}" : "{\"BTC\":1}");
  }
}

// A profile that is reset but whose folder's sync failed is reset all the
// same: the wallet follows, and each file that may not survive a power cut
// is named.
TEST(ResetCommandTest, AResetWhoseFolderCannotBeSyncedIsMadeAndWarnedOf) {
  const struct {
    const char* what;
    int failed_sync;  // counting from 1: the profile's, then the wallet's
    bool profile_warned;
  } cases[] = {
      {"the profile's folder", 1, true},
      {"the wallet's folder", 2, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    ProfileScenario scenario;
    WriteFile(scenario.home().WalletPath(), "{\"BTC\":1}");
    FaultInjectingFileSystem file_system(scenario.home().DataDirectory());
    // Each file's save syncs the folder once, so failing the second sync lets the profile through
    // and hits the wallet's save.
    file_system.FailCall(FaultInjectingFileSystem::Call::kSyncDirectory, row.failed_sync);
    Context context = scenario.MakeContext(&file_system);
    std::vector<std::string> warnings;
    context.warn = [&warnings](std::string_view text) { warnings.emplace_back(text); };
    EXPECT_EQ(ErrorText(Reset(context, scenario.profile, ResetTarget::kBoth)), "");
    EXPECT_EQ(ReadFile(scenario.home().ProfilePath()), DefaultProfileText());
    EXPECT_EQ(ReadFile(scenario.home().WalletPath()), "{}");
    ExpectNotDurableWarning(warnings, row.profile_warned ? scenario.home().ProfilePath()
                                                         : scenario.home().WalletPath());
  }
}

TEST(ResetCommandTest, AStartTimeTheProfileCannotHoldIsTheErrorAndNothingIsWritten) {
  const std::string kYear =
      "time \"10021-09-12T07:00:00Z\" cannot be written: its year is outside 0000 to 9999";
  const std::string kOffset =
      "time \"2027-01-05T07:59:00+24:59\" cannot be written: its offset from UTC is 24 hours "
      "or more";
  const struct {
    const char* what;
    // Seconds since 1970 come first, the offset from UTC in seconds last. 8000 * 365 days is 1940
    // leap days short of 8000 calendar years, so 2027-01-04 moves to 10021-09-12 and not into
    // 10027. The LL makes the product 64-bit, as its 252288000000 seconds do not fit in 32 bits.
    // The offset, 89940 seconds or 24:59, turns 07:00 UTC into 07:59 on the next day.
    Timestamp start_time;
    ResetTarget target;
    std::string error;
    bool wallet_reset;
  } cases[] = {
      {"both, past the year 9999",
       {1799046000 + 8000LL * 365 * 86400, 0, 0},
       ResetTarget::kBoth,
       kYear,
       false},
      {"both, in a zone too far east",
       {1799046000, 0, 24 * 3600 + 59 * 60},
       ResetTarget::kBoth,
       kOffset,
       false},
      {"the profile, in a zone too far east",
       {1799046000, 0, 24 * 3600 + 59 * 60},
       ResetTarget::kProfile,
       kOffset,
       false},
      // The empty wallet holds no time.
      {"the wallet, past the year 9999",
       {1799046000 + 8000LL * 365 * 86400, 0, 0},
       ResetTarget::kWallet,
       "",
       true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    ProfileScenario scenario;
    const std::string profile_before = ReadFile(scenario.home().ProfilePath());
    WriteFile(scenario.home().WalletPath(), "{\"BTC\":1}");
    Context context = scenario.MakeContext();
    context.start_time = row.start_time;
    EXPECT_EQ(ErrorText(Reset(context, scenario.profile, row.target)), row.error);
    EXPECT_EQ(scenario.lines, std::vector<std::string>{});
    EXPECT_EQ(ReadFile(scenario.home().ProfilePath()), profile_before);
    // In the kBoth rows the wallet itself could have been written, but the profile comes first and
    // its error ends the reset.
    EXPECT_EQ(ReadFile(scenario.home().WalletPath()), row.wallet_reset ? "{}" : "{\"BTC\":1}");
  }
}

TEST(ResetCommandTest, AFailedWriteIsTheErrorAndTheWalletWaitsForTheProfile) {
  {
    SCOPED_TRACE("the profile's rename fails");
    ProfileScenario scenario;
    const std::string profile_before = ReadFile(scenario.home().ProfilePath());
    WriteFile(scenario.home().WalletPath(), "{\"BTC\":1}");
    FaultInjectingFileSystem file_system(scenario.home().DataDirectory());
    file_system.FailCall(FaultInjectingFileSystem::Call::kRename, 1);
    EXPECT_EQ(
        ErrorText(Reset(scenario.MakeContext(&file_system), scenario.profile, ResetTarget::kBoth)),
        "rename " + scenario.home().ProfilePath() + ": injected failure");
    EXPECT_EQ(ReadFile(scenario.home().ProfilePath()), profile_before);
    EXPECT_EQ(ReadFile(scenario.home().WalletPath()), "{\"BTC\":1}");
    EXPECT_EQ(scenario.lines, std::vector<std::string>{});
  }
  {
    SCOPED_TRACE("the wallet's rename fails");
    ProfileScenario scenario;
    WriteFile(scenario.home().WalletPath(), "{\"BTC\":1}");
    FaultInjectingFileSystem file_system(scenario.home().DataDirectory());
    // With kWallet no profile is written, so the first rename is already the wallet's.
    file_system.FailCall(FaultInjectingFileSystem::Call::kRename, 1);
    EXPECT_EQ(ErrorText(Reset(scenario.MakeContext(&file_system), scenario.profile,
                              ResetTarget::kWallet)),
              "rename " + scenario.home().WalletPath() + ": injected failure");
    EXPECT_EQ(ReadFile(scenario.home().WalletPath()), "{\"BTC\":1}");
  }
  {
    SCOPED_TRACE("the profile's path is a directory");
    ProfileScenario scenario;
    // The file has to go first, as a directory cannot be made where a file stands. In this case
    // the real file system refuses the save, with no injected fault.
    fs::remove(scenario.home().ProfilePath());
    fs::create_directory(scenario.home().ProfilePath());
    WriteFile(scenario.home().WalletPath(), "{\"BTC\":1}");
    const Error error = Reset(scenario.MakeContext(), scenario.profile, ResetTarget::kBoth);
    // The system's words for it differ; the path is always named.
    EXPECT_NE(ErrorText(error).find(scenario.home().ProfilePath()), std::string::npos)
        << ErrorText(error);
    EXPECT_TRUE(fs::is_directory(scenario.home().ProfilePath()));
    EXPECT_EQ(ReadFile(scenario.home().WalletPath()), "{\"BTC\":1}");
  }
}

}  // namespace
}  // namespace vy::commands
