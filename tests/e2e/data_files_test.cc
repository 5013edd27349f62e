// The data files as a user meets them: the first run, the repair of a
// stored path, hand-edited and damaged profile files, a wallet file with a
// huge value in it, and a missing home.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/help_screens.h"
#include "tests/support/target_system.h"
#include "tests/support/vy_runs.h"

namespace vy::e2e {
namespace {

using namespace test_support;

namespace fs = std::filesystem;

// The exact bytes of a new profile, tabs included. It has no fileUrl member, so the path repair
// finds nothing to compare and later runs leave the text alone.
const char kFirstRunText[] =
    "{\n\t\t\t\"name\": \"Chief\",\n\t\t\t\"token\": \"\",\n\t\t\t\"baseCurrency\": \"GBP\"\n\t\t}";

// A profile as a save writes it, with no token and no base currency: the
// hand-written files below name neither. The path stands as in JSON.
std::string SavedProfile(const std::string& name, const std::string& path, const std::string& time,
                         const std::string& amount) {
  // The values go in as they are: name and path must already be escaped for JSON, and the amount
  // stands without quotes because it is a number.
  return "{\"name\":\"" + name + "\",\"token\":\"\",\"baseCurrency\":\"\",\"fileUrl\":\"" + path +
         "\",\"lastCheckedTime\":\"" + time + "\",\"lastCheckedAmount\":" + amount + "}";
}

// The profile is set up before the command line is acted on, so even --help leaves one behind. The
// wallet is not part of that step and stays missing until a command loads it.
TEST(FirstRunTest, EvenAHelpRequestCreatesTheDataDirectoryAndProfileFirst) {
  TemporaryHome home;
  RunResult run = RunVy(home, {"--help"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.standard_output, HelpScreen());
  EXPECT_EQ(run.standard_error, "");
  EXPECT_EQ(ReadFile(home.ProfilePath()), kFirstRunText);
  // A second check on the constant itself: 66 bytes, counting each tab and line break as one.
  EXPECT_EQ(ReadFile(home.ProfilePath()).size(), 66u);
  EXPECT_FALSE(Exists(home.WalletPath()));

  // The first-run text stays, byte for byte, until something saves.
  run = RunVy(home, {"help"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(ReadFile(home.ProfilePath()), kFirstRunText);
}

// The file called notes stands for anything else a user keeps there; setting up the profile must
// neither clear nor recreate the directory.
TEST(FirstRunTest, WritesOnlyTheFileWhenTheDirectoryExists) {
  TemporaryHome home;
  fs::create_directory(home.DataDirectory());
  WriteFile(home.DataDirectory() + "/notes", "kept");
  EXPECT_EQ(RunVy(home, {"-h"}).exit_status, 0);
  EXPECT_EQ(ReadFile(home.ProfilePath()), kFirstRunText);
  EXPECT_EQ(ReadFile(home.DataDirectory() + "/notes"), "kept");
}

// Each of the first runs started together finds no data directory and
// makes it; the one another run made a moment before is as good. None of
// their purchases is lost.
TEST(FirstRunTest, RunsStartedTogetherAllMakeTheDataDirectoryAndGoOn) {
  // Repeated because one round may happen to run in an order that hides a clash.
  constexpr int kRounds = 10;
  constexpr int kRuns = 6;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TemporaryHome home;
    // Given its full size at once, so that the elements stay in place while the threads write to
    // them.
    std::vector<RunResult> purchases(kRuns);
    std::vector<std::thread> runs;
    // Released together once all are ready, so that they start as close
    // together as a user's scripts would start them.
    std::latch ready(kRuns);
    for (RunResult& purchase : purchases) {
      // Capturing by reference is sound here: purchase refers to an element of the vector, which
      // outlives the threads, and not to something that ends with the loop pass.
      runs.emplace_back([&] {
        // Blocks until all six threads have arrived, then lets them go together.
        ready.arrive_and_wait();
        purchase = RunVy(home, {"buy", "1", "eth"});
      });
    }
    for (std::thread& run : runs) run.join();
    // They took turns: each found what the ones before it had bought.
    std::vector<std::string> outputs;
    // Builds the six possible outputs, from 0 to 1 up to 5 to 6. Which run prints which is left
    // open, as the order of the turns is not fixed.
    for (int held = 0; held < kRuns; ++held) {
      outputs.push_back("Previous holdings of ETH : " + std::to_string(held) +
                        "\nNew holdings of ETH : " + std::to_string(held + 1) + "\n");
    }
    for (const RunResult& purchase : purchases) {
      EXPECT_EQ(purchase.standard_error, "");
      EXPECT_EQ(purchase.exit_status, 0);
      const auto found = std::find(outputs.begin(), outputs.end(), purchase.standard_output);
      EXPECT_NE(found, outputs.end()) << purchase.standard_output;
      // A matched output is struck off, so two runs cannot both claim the same step. If two had
      // read the same holdings, the second would find no match.
      if (found != outputs.end()) outputs.erase(found);
    }
    EXPECT_EQ(ReadFile(home.WalletPath()), "{\"ETH\":" + std::to_string(kRuns) + "}");
    // However many runs tried to create the profile, the result must be one whole text, not a
    // mixture.
    EXPECT_EQ(ReadFile(home.ProfilePath()), kFirstRunText);
  }
}

// Two different obstacles with different messages. A file in the directory's place shows up when
// the profile inside it is opened; a home that does not exist shows up when the directory is made,
// because missing parents are not created.
TEST(FirstRunTest, EndsInTheFailureFormWhenTheDataDirectoryCannotBeMade) {
  TemporaryHome home;
  WriteFile(home.DataDirectory(), "a file where the directory should be");
  RunResult run = RunVy(home, {"--help"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error,
            "panic: open " + home.ProfilePathAsVyNamesIt() + ": " + kSystem.file_in_the_way + "\n");

  // Starts from the usual variables and changes the home alone, so nothing else can account for
  // the failure.
  Environment absent_home = home.Variables();
  absent_home[kSystem.home_variable] = home.AsVyNamesIt(home.path() + "/absent");
  run = RunVy({"--help"}, absent_home);
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "panic: mkdir " + *absent_home[kSystem.home_variable] +
                                    "/vy: " + kSystem.missing_directory + "\n");
}

// An empty optional stands for a variable that is not set, the other for one set to empty text.
// Both must give the same message.
TEST(HomeDirectoryTest, AMissingOrEmptyHomeEndsEveryRun) {
  TemporaryHome home;
  for (std::optional<std::string> value :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    Environment environment = home.Variables();
    environment[kSystem.home_variable] = value;
    // buy without an amount has an error of its own, yet the home message must win: the home is
    // looked up before a command checks its arguments.
    for (const char* argument : {"--help", "get", "buy"}) {
      RunResult run = RunVy({argument}, environment);
      EXPECT_EQ(run.exit_status, 2) << argument;
      EXPECT_EQ(run.standard_output, "") << argument;
      EXPECT_EQ(run.standard_error, std::string("panic: ") + kSystem.missing_home_message + "\n")
          << argument;
    }
  }
  // The temporary home exists, but the program was not told of it and so must have made nothing
  // there.
  EXPECT_FALSE(Exists(home.DataDirectory()));
}

TEST(HomeDirectoryTest, AHomeNamedInLettersBeyondAsciiHoldsTheFilesByThatName) {
  TemporaryHome home;
  // The name ends in U+00EB, two bytes in UTF-8, and U+20AC, three bytes. The files are checked
  // under this same name, so a run that garbled it would put them elsewhere.
  const std::string zoe = home.path() + "/Zo\xC3\xAB\xE2\x82\xAC";
  fs::create_directory(zoe);
  Environment environment = home.Variables();
  environment[kSystem.home_variable] = home.AsVyNamesIt(zoe);
  RunResult run = RunVy({"buy", "2", "btc"}, environment);
  EXPECT_EQ(run.standard_output, "Previous holdings of BTC : 0\nNew holdings of BTC : 2\n");
  EXPECT_EQ(run.standard_error, "");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(ReadFile(zoe + "/vy/wallet.json"), "{\"BTC\":2}");
  // Buying writes the wallet and leaves the profile as it was first made.
  EXPECT_EQ(ReadFile(zoe + "/vy/profile.json"), kFirstRunText);

  // Setting a name saves the profile, which brings its own path into the file. That shows the
  // home's name also survives being written as JSON.
  run = RunVy({"set", "name", "Zoe"}, environment);
  EXPECT_EQ(run.exit_status, 0);
  // GBP is carried over from the first-run text. The time and amount were never set, so they are
  // written as the first day of year 1 and 0.
  EXPECT_EQ(ReadFile(zoe + "/vy/profile.json"),
            "{\"name\":\"Zoe\",\"token\":\"\",\"baseCurrency\":\"GBP\",\"fileUrl\":\"" +
                JsonEscaped(home.AsVyNamesIt(zoe) + "/vy/profile.json") +
                "\",\"lastCheckedTime\":\"0001-01-01T00:00:00Z\",\"lastCheckedAmount\":0}");
}

// An empty path counts as different too, while a profile without the member is left alone, as the
// next test shows.
TEST(PathRepairTest, RewritesAProfileWhosePathDiffersAndGoesOn) {
  TemporaryHome home;
  fs::create_directory(home.DataDirectory());
  // Stored as JSON: the last is another machine's C:\Users\Ada\vy\profile.json.
  for (const char* stored :
       {"/home/someone-else/vy/profile.json", "", "C:\\\\Users\\\\Ada\\\\vy\\\\profile.json"}) {
    WriteFile(home.ProfilePath(), std::string("{\"name\":\"Ada\",\"fileUrl\":\"") + stored + "\"}");
    RunResult run = RunVy(home, {"help"});
    EXPECT_EQ(run.exit_status, 0) << stored;
    EXPECT_EQ(run.standard_error, "") << stored;
    // The token and base currency missing from the hand-written file appear as empty text, since a
    // save writes the full set of members.
    EXPECT_EQ(ReadFile(home.ProfilePath()),
              SavedProfile("Ada", JsonEscaped(home.ProfilePathAsVyNamesIt()),
                           "0001-01-01T00:00:00Z", "0"))
        << stored;
  }
}

// The second text has spaces that a save would drop, and both lack members that a save would add.
// Unchanged bytes therefore show that nothing was written at all.
TEST(PathRepairTest, LeavesAProfileWithoutAPathOrWithItsOwnAsItIs) {
  TemporaryHome home;
  fs::create_directory(home.DataDirectory());
  for (const std::string& text : {std::string("{\"name\":\"Ada\",\"token\":\"t\"}"),
                                  "{\"name\":\"Ada\", \"fileUrl\": \"" +
                                      JsonEscaped(home.ProfilePathAsVyNamesIt()) + "\"}"}) {
    WriteFile(home.ProfilePath(), text);
    EXPECT_EQ(RunVy(home, {"help"}).exit_status, 0);
    EXPECT_EQ(ReadFile(home.ProfilePath()), text);
  }
}

// The repair is a side job of start-up: when it fails, the requested help must still appear, with
// status 0 and no message.
TEST(PathRepairTest, AFailedRepairIsSilentKeepsTheFileAndIsTriedAgain) {
  TemporaryHome home;
  fs::create_directory(home.DataDirectory());
  const std::string text = "{\"name\":\"Ada\",\"fileUrl\":\"\"}";
  WriteFile(home.ProfilePath(), text);
  // Ten bytes are fewer than the repaired profile needs, so the save cannot succeed.
  RunResult run = RunVyWithFileSizeLimit(home, {"--help"}, 10);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.standard_error, "");
  EXPECT_EQ(run.standard_output, HelpScreen());
  EXPECT_EQ(ReadFile(home.ProfilePath()), text);

  // The old path is still in the file, so a run without the limit repairs it now.
  EXPECT_EQ(RunVy(home, {"--help"}).exit_status, 0);
  EXPECT_EQ(
      ReadFile(home.ProfilePath()),
      SavedProfile("Ada", JsonEscaped(home.ProfilePathAsVyNamesIt()), "0001-01-01T00:00:00Z", "0"));
}

// The empty fileUrl forces a save, which shows how values change between reading and writing.
// 1.0E+2 becomes 100, the fraction .120 loses its trailing zero, and the unknown member is
// dropped.
TEST(PathRepairTest, WritesBackWhatItReadByTheWritingRules) {
  TemporaryHome home;
  fs::create_directory(home.DataDirectory());
  WriteFile(home.ProfilePath(),
            "{\"fileUrl\":\"\", \"lastCheckedAmount\": 1.0E+2,\n"
            " \"lastCheckedTime\": \"2024-03-05T18:42:07.120+01:00\",\n"
            " \"Name\": \"a<b>&\\u2028\\ud83d\\ude00\\u0001\\/\\ud800\", \"unknown\": [1, {}]}");
  EXPECT_EQ(RunVy(home, {"help"}).exit_status, 0);
  EXPECT_EQ(ReadFile(home.ProfilePath()),
            SavedProfile("a\\u003cb\\u003e\\u0026\\u2028\xF0\x9F\x98\x80\\u0001/\xEF\xBF\xBD",
                         JsonEscaped(home.ProfilePathAsVyNamesIt()), "2024-03-05T18:42:07.12+01:00",
                         "100"));
}

// Unlike a failed repair, a profile that cannot be parsed stops the run, even one that asks for
// help. The file keeps its bytes, so the user can still mend it.
TEST(DamagedProfileTest, EndsEveryCommandLineWithTheReadersError) {
  TemporaryHome home;
  fs::create_directory(home.DataDirectory());
  // A byte order mark is not skipped: its first byte, EF, is reported as the character U+00EF. In
  // 01 the number ends after the 0, so the 1 is what is out of place. The million brackets must
  // end in a depth error, not exhaust the stack.
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "unexpected end of JSON input"},
      {"  \n", "unexpected end of JSON input"},
      {"\xEF\xBB\xBF{}", "invalid character '\xC3\xAF' looking for beginning of value"},
      {"{\"name\":\"Ada\",}", "invalid character '}' looking for beginning of object key string"},
      {"{\"lastCheckedAmount\":01}", "invalid character '1' after object key:value pair"},
      {"{\"name\":\"Ada\"} {}", "invalid character '{' after top-level value"},
      {"{\"name\":\"Ada\"", "unexpected end of JSON input"},
      {std::string(1000000, '['), "invalid character '[' exceeded max depth"},
  };
  for (const auto& row : cases) {
    WriteFile(home.ProfilePath(), row.text);
    for (const char* argument : {"--help", "get"}) {
      RunResult run = RunVy(home, {argument});
      EXPECT_EQ(run.exit_status, 2) << row.error << " " << argument;
      EXPECT_EQ(run.standard_output, "") << row.error << " " << argument;
      EXPECT_EQ(run.standard_error, "panic: " + row.error + "\n") << row.error << " " << argument;
    }
    EXPECT_EQ(ReadFile(home.ProfilePath()), row.text) << row.error;
  }
}

// These texts are well-formed JSON whose values do not fit the profile. 1e400 is a valid JSON
// number but too large for a double, and "yesterday" is a string as required, so it fails later,
// when read as a time.
TEST(DamagedProfileTest, AMemberOfTheWrongKindOrABadTimeEndsTheRun) {
  TemporaryHome home;
  fs::create_directory(home.DataDirectory());
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"{\"name\":1}", "json: cannot read number 1 into field Profile.name of type string"},
      {"{\"lastCheckedAmount\":\"1\"}",
       "json: cannot read string into field Profile.lastCheckedAmount of type number"},
      {"{\"lastCheckedAmount\":1e400}",
       "json: cannot read number 1e400 into field Profile.lastCheckedAmount of type number"},
      {"[]", "json: cannot read array into record Profile"},
      {"\"Ada\"", "json: cannot read string into record Profile"},
      {"{\"lastCheckedTime\":5}",
       "json: cannot read number 5 into field Profile.lastCheckedTime of type time: not a JSON "
       "string"},
      {"{\"lastCheckedTime\":\"yesterday\"}", "parsing time \"yesterday\": not in RFC 3339 form"},
  };
  for (const auto& row : cases) {
    WriteFile(home.ProfilePath(), row.text);
    RunResult run = RunVy(home, {"--help"});
    EXPECT_EQ(run.exit_status, 2) << row.text;
    EXPECT_EQ(run.standard_output, "") << row.text;
    EXPECT_EQ(run.standard_error, std::string("panic: ") + row.error + "\n") << row.text;
    EXPECT_EQ(ReadFile(home.ProfilePath()), row.text);
  }
}

// A top-level null sets no member, so there is no stored path to repair and the file stays as it
// is.
TEST(DamagedProfileTest, NullLoadsNothingAndIsNoError) {
  TemporaryHome home;
  fs::create_directory(home.DataDirectory());
  WriteFile(home.ProfilePath(), "null");
  RunResult run = RunVy(home, {"help"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(ReadFile(home.ProfilePath()), "null");
}

TEST(DamagedProfileTest, AProfileThatCannotBeReadIsNeverReplaced) {
  TemporaryHome home;
  fs::create_directory(home.DataDirectory());
  // Something unreadable stands where the profile belongs. The run must not take it for a missing
  // profile and write the first-run text over it.
  fs::create_directory(home.ProfilePath());
  RunResult run = RunVy(home, {"--help"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.standard_error,
            "panic: " + kSystem.unreadable_directory(home.ProfilePathAsVyNamesIt()) + "\n");
  EXPECT_TRUE(fs::is_directory(home.ProfilePath()));
}

// The error would otherwise repeat a million bytes on the terminal. A number of a million digits
// is too large for a double; the other case fails because its value is a string. The dots follow a
// cut number directly, but come after the closing quote of a cut key.
TEST(DamagedWalletTest, NamesOnlyTheFirstHundredBytesOfAHugeValue) {
  const std::string digits(1000000, '1');
  const std::string key(1000000, 'K');
  const struct {
    const char* what;
    std::string wallet;
    std::string error;
  } cases[] = {
      {"a number of a million digits", "{\"BTC\":" + digits + "}",
       "json: cannot read number " + digits.substr(0, 100) +
           "... into map entry \"BTC\" of type number"},
      {"a key of a million bytes", "{\"" + key + "\":\"1\"}",
       "json: cannot read string into map entry \"" + key.substr(0, 100) + "\"... of type number"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    TemporaryHome home;
    fs::create_directory(home.DataDirectory());
    WriteFile(home.WalletPath(), row.wallet);
    // All three commands load the wallet, so they must fail alike, whether they would show it, add
    // to it or sell from it.
    for (const std::vector<std::string>& command : {std::vector<std::string>{"get", "wallet"},
                                                    {"buy", "1", "BTC"},
                                                    {"sell", "--all", "BTC"}}) {
      SCOPED_TRACE(CommandLineText(command));
      ExpectFailure(RunVy(home, command), row.error);
    }
    // Checked after the three commands, so none of them may have rewritten the wallet it could not
    // read.
    EXPECT_EQ(ReadFile(home.WalletPath()), row.wallet);
  }
}

}  // namespace
}  // namespace vy::e2e
