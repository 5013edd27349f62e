// Showing and changing the profile and the wallet, and putting them back
// to their defaults, as a user does it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "tests/support/files.h"
#include "tests/support/target_system.h"
#include "tests/support/vy_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

namespace fs = std::filesystem;

// Builds the whole file as vy should save it, so the tests compare every byte. The check time and
// amount are fixed at their zero values, so this fits only a profile that still holds those.
std::string SavedProfile(const TemporaryHome& home, const std::string& name,
                         const std::string& token, const std::string& currency) {
  // Only the path is escaped, since a Windows path holds backslashes. The name, token and currency
  // go in as they are, so pass values that need no JSON escaping.
  return "{\"name\":\"" + name + "\",\"token\":\"" + token + "\",\"baseCurrency\":\"" + currency +
         "\",\"fileUrl\":\"" + JsonEscaped(home.ProfilePathAsVyNamesIt()) +
         "\",\"lastCheckedTime\":\"0001-01-01T00:00:00Z\",\"lastCheckedAmount\":0}";
}

TEST(GetSetTest, ShowsAndChangesTheProfile) {
  TemporaryHome home;
  ExpectSuccess(RunVy(home, {"get", "profile"}), "Name: Chief\nToken: \nBase Currency: GBP\n");

  // A name is one argument: the second word is dropped, not joined to the first.
  ExpectSuccess(RunVy(home, {"set", "name", "Ada", "Lovelace"}), "");
  EXPECT_EQ(ReadFile(home.ProfilePath()), SavedProfile(home, "Ada", "", "GBP"));

  // The listing masks all but the last four characters, so these twelve show as eight asterisks
  // and 89ab, while the file keeps the token in full.
  ExpectSuccess(RunVy(home, {"set", "t", "0123456789ab"}), "");
  ExpectSuccess(RunVy(home, {"set", "currency", "usd"}), "");
  ExpectSuccess(RunVy(home, {"get", "p"}), "Name: Ada\nToken: ********89ab\nBase Currency: USD\n");
  EXPECT_EQ(ReadFile(home.ProfilePath()), SavedProfile(home, "Ada", "0123456789ab", "USD"));

  ExpectSuccess(RunVy(home, {"set", "c", "Eur"}), "");
  // One space counts as a name, unlike an empty one, and a token left out clears the saved one.
  ExpectSuccess(RunVy(home, {"set", "n", " "}), "");
  ExpectSuccess(RunVy(home, {"set", "token"}), "");
  EXPECT_EQ(ReadFile(home.ProfilePath()), SavedProfile(home, " ", "", "EUR"));
}

TEST(GetSetTest, RefusesBadValuesAndWritesNothing) {
  TemporaryHome home;
  ExpectSuccess(RunVy(home, {"set", "name", "Ada"}), "");
  // Taken after a good save, so the comparison at the end covers every refusal in between.
  const std::string saved = ReadFile(home.ProfilePath());
  ExpectFailure(RunVy(home, {"set", "currency", "jpy"}),
                "base currency must be GBP, USD or EUR, not JPY");
  // A value left out is read as an empty one, so the message ends right after "not ".
  ExpectFailure(RunVy(home, {"set", "currency"}), "base currency must be GBP, USD or EUR, not ");
  // One character over the limit: the message repeats the first 100 in capitals and puts dots for
  // the rest.
  ExpectFailure(RunVy(home, {"set", "currency", std::string(101, 'q')}),
                "base currency must be GBP, USD or EUR, not " + std::string(100, 'Q') + "...");
  ExpectFailure(RunVy(home, {"set", "name"}), "name cannot be empty");
  ExpectFailure(RunVy(home, {"set", "name", ""}), "name cannot be empty");
  EXPECT_EQ(ReadFile(home.ProfilePath()), saved);
}

// Ten bytes cannot hold even the start of a profile with its first value, so each save fails
// midway. The old file survives only if vy never cuts it short before the new contents are
// complete.
TEST(GetSetTest, EverySetterReportsAFailedWriteAndKeepsTheFile) {
  TemporaryHome home;
  ExpectSuccess(RunVy(home, {"set", "name", "Ada"}), "");
  const std::string saved = ReadFile(home.ProfilePath());
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"set", "name", "Grace"},
        std::vector<std::string>{"set", "token", "abc"},
        std::vector<std::string>{"set", "currency", "eur"}}) {
    SCOPED_TRACE(arguments[1]);
    ExpectFailure(RunVyWithFileSizeLimit(home, arguments, 10),
                  "write " + home.ProfilePathAsVyNamesIt() + ": " + kSystem.file_too_large);
    EXPECT_EQ(ReadFile(home.ProfilePath()), saved);
  }
}

TEST(GetWalletTest, ListsHoldingsWithTwoDecimalsInCodeOrder) {
  TemporaryHome home;
  // Reading a wallet that does not exist yet creates an empty one and lists nothing.
  ExpectSuccess(RunVy(home, {"get", "wallet"}), "");
  EXPECT_EQ(ReadFile(home.WalletPath()), "{}");

  // Codes sort by byte, so "dust" comes after "X". The nearest double to 2.675 lies just below it
  // and shows as 2.67; 0.004 rounds to 0.00, and null counts as zero.
  WriteFile(home.WalletPath(),
            "{\"DOGE\":1000000,\"BTC\":1.5,\"dust\":0.004,\"ETH\":2.675,\"X\":null}");
  ExpectSuccess(RunVy(home, {"get", "w"}),
                "BTC: 1.50\nDOGE: 1000000.00\nETH: 2.67\nX: 0.00\ndust: 0.00\n");

  WriteFile(home.WalletPath(), "{\"BTC\":true}");
  ExpectFailure(RunVy(home, {"get", "wallet"}),
                "json: cannot read boolean into map entry \"BTC\" of type number");
}

TEST(ResetTest, PutsBackTheDefaultsTheOptionsChoose) {
  // With both options given, the profile one wins in either order, and the wallet is kept.
  const struct {
    std::vector<std::string> options;
    bool profile_reset;
    bool wallet_reset;
  } cases[] = {
      {{}, true, true},
      {{"--profile-only"}, true, false},
      {{"--wallet-only"}, false, true},
      {{"--profile-only", "--wallet-only"}, true, false},
      {{"--wallet-only", "--profile-only=true"}, true, false},
  };
  for (const auto& row : cases) {
    std::vector<std::string> arguments = {"reset"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    SCOPED_TRACE(testing::PrintToString(arguments));
    // Each row needs its own home, or one reset would leave defaults behind for the next.
    TemporaryHome home;
    ExpectSuccess(RunVy(home, {"set", "name", "Ada"}), "");
    ExpectSuccess(RunVy(home, {"buy", "1", "BTC"}),
                  "Previous holdings of BTC : 0\nNew holdings of BTC : 1\n");
    const std::string profile = ReadFile(home.ProfilePath());

    ExpectSuccess(RunVy(home, arguments), "");
    // Read before vy runs again, because the next run rewrites the empty path.
    const std::string after = ReadFile(home.ProfilePath());
    if (row.profile_reset) {
      // The time is the start of the run that reset, so only its shape is known.
      const std::string start =
          "{\"name\":\"Chief\",\"token\":\"\",\"baseCurrency\":\"GBP\",\"fileUrl\":\"\","
          "\"lastCheckedTime\":\"";
      const std::string end = "\",\"lastCheckedAmount\":0}";
      // Stops here if the file is too short: the subtraction below would wrap round and substr
      // would throw.
      ASSERT_GT(after.size(), start.size() + end.size());
      EXPECT_EQ(after.substr(0, start.size()), start);
      EXPECT_EQ(after.substr(after.size() - end.size()), end);
      // The next start finds the empty path and repairs it.
      ExpectSuccess(RunVy(home, {"get", "profile"}), "Name: Chief\nToken: \nBase Currency: GBP\n");
      // Looks for the path alone, since the time saved beside it is not known.
      EXPECT_NE(ReadFile(home.ProfilePath())
                    .find("\"fileUrl\":\"" + JsonEscaped(home.ProfilePathAsVyNamesIt()) + "\""),
                std::string::npos);
    } else {
      EXPECT_EQ(after, profile);
    }
    EXPECT_EQ(ReadFile(home.WalletPath()), row.wallet_reset ? "{}" : "{\"BTC\":1}");
  }
}

TEST(ResetTest, AClockTheProfileCannotHoldIsReportedAndNothingIsWritten) {
  // Starts at the month because the rows differ in how many digits the year has.
  const std::string kClockReading = "[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?";
  const struct {
    const char* what;
    // A TZ value counts hours west of UTC, so the minus sign in XXX-24:59 puts the zone east and
    // the time ends in +24:59.
    Environment variables;
    std::string error;  // a pattern: the time is the clock's
  } cases[] = {
      {"a zone 24 hours and 59 minutes east",
       {{"TZ", "XXX-24:59"}},
       "panic: time \"[0-9]{4}-" + kClockReading +
           "\\+24:59\" cannot be written: its offset from UTC is 24 hours or more\n"},
#ifdef VY_FAKETIME_LIBRARY
      // The file times stay true, for Wine compares them with its own.
      {"a clock 8000 years ahead",
       {{"LD_PRELOAD", VY_FAKETIME_LIBRARY},
        {"FAKETIME", "+8000y"},
        {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
        {"NO_FAKE_STAT", "1"}},
       "panic: time \"[0-9]{5}-" + kClockReading +
           "Z\" cannot be written: its year is outside 0000 to 9999\n"},
#endif
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    TemporaryHome home;
    ExpectSuccess(RunVy(home, {"set", "name", "Ada"}), "");
    ExpectSuccess(RunVy(home, {"buy", "1", "BTC"}),
                  "Previous holdings of BTC : 0\nNew holdings of BTC : 1\n");
    const std::string profile = ReadFile(home.ProfilePath());

    Environment environment = home.Variables();
    // insert keeps a key that is already there, so a row can add variables but not replace one the
    // home sets.
    environment.insert(row.variables.begin(), row.variables.end());
    const RunResult run = RunVy({"reset"}, environment);
    EXPECT_EQ(run.standard_output, "");
    // The pattern must match the whole output, its final newline included, so nothing else may be
    // printed.
    EXPECT_TRUE(std::regex_match(run.standard_error, std::regex(row.error))) << run.standard_error;
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(ReadFile(home.ProfilePath()), profile);
    EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":1}");
    // Runs with the usual clock again, to show that the profile still loads.
    ExpectSuccess(RunVy(home, {"get", "profile"}), "Name: Ada\nToken: \nBase Currency: GBP\n");
  }
}

// A reset saves the profile first and stops when that fails, so the wallet keeps its holdings.
TEST(ResetTest, AFailedWriteIsReportedAndTheRestIsLeftAlone) {
  TemporaryHome home;
  ExpectSuccess(RunVy(home, {"set", "name", "Ada"}), "");
  ExpectSuccess(RunVy(home, {"buy", "1", "BTC"}),
                "Previous holdings of BTC : 0\nNew holdings of BTC : 1\n");
  const std::string profile = ReadFile(home.ProfilePath());

  ExpectFailure(RunVyWithFileSizeLimit(home, {"reset"}, 10),
                "write " + home.ProfilePathAsVyNamesIt() + ": " + kSystem.file_too_large);
  EXPECT_EQ(ReadFile(home.ProfilePath()), profile);
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":1}") << "the wallet waits for the profile";

  // An empty wallet is the two bytes {}, which would fit within the limit of 10 used above, so
  // only a limit of 1 makes this write fail.
  ExpectFailure(RunVyWithFileSizeLimit(home, {"reset", "--wallet-only"}, 1),
                "write " + home.WalletPathAsVyNamesIt() + ": " + kSystem.file_too_large);
  EXPECT_EQ(ReadFile(home.WalletPath()), "{\"BTC\":1}");
}

}  // namespace
}  // namespace vy::e2e
