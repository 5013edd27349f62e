// What each load and save of the data files leaves when a call into the
// file system fails, or when the power goes, at any point.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/data_files.h"
#include "tests/support/fault_injecting_file_system.h"
#include "tests/support/files.h"
#include "tests/support/store_operations.h"
#include "tests/support/temporary_home.h"

namespace vy::store {
namespace {

using namespace test_support;
using Call = FaultInjectingFileSystem::Call;

constexpr char kProfileText[] = R"({"name":"Ada","token":"t0ken","baseCurrency":"EUR"})";
constexpr char kWalletText[] = R"({"BTC":1,"ETH":0.5})";

// The data files as an operation finds them.
enum class Start {
  kBothFiles,   // a profile and a wallet
  kNoWallet,    // a profile, no wallet yet
  kNoDirectory  // a first run: not even the data directory
};

const char* NameOf(Start start) {
  switch (start) {
    case Start::kBothFiles:
      return "both files";
    case Start::kNoWallet:
      return "no wallet";
    case Start::kNoDirectory:
      return "no data directory";
  }
  return "";
}

// A data file's text, or nullopt when there is none.
using FileState = std::optional<std::string>;

// The text of the file at `path`, with `home` written as "~" in it, so that
// runs in different homes compare.
FileState StateOf(const std::string& path, const std::string& home) {
  if (!Exists(path)) return std::nullopt;
  std::string text = ReadFile(path);
  const std::string escaped = JsonEscaped(home);
  for (size_t at = text.find(escaped); at != std::string::npos; at = text.find(escaped, at)) {
    text.replace(at, escaped.size(), "~");
  }
  return text;
}

std::string Show(const FileState& state) { return state ? "\"" + *state + "\"" : "missing"; }

// A home laid out as `start` says, and the state of both data files.
class Home {
 public:
  explicit Home(Start start) {
    if (start == Start::kNoDirectory) return;
    home_.MakeDataDirectory();
    WriteFile(home_.ProfilePath(), kProfileText);
    if (start == Start::kBothFiles) WriteFile(home_.WalletPath(), kWalletText);
  }

  const TemporaryHome& home() const { return home_; }
  std::map<std::string, FileState> Files() const {
    const std::string home = home_.AsVyNamesIt(home_.path());
    return {{"profile", StateOf(home_.ProfilePath(), home)},
            {"wallet", StateOf(home_.WalletPath(), home)}};
  }

 private:
  TemporaryHome home_;
};

// One operation from one start, and the files as it leaves them when all
// goes well.
struct Case {
  std::string operation;
  Start start;

  std::string Name() const { return operation + " from " + NameOf(start); }
};

// Every operation on both files, and each on the files it may find
// missing: the wallet before the first purchase, everything before the
// first run, whose profile load start-up makes.
const std::vector<Case>& EveryCase() {
  static const std::vector<Case> cases = {
      {"wallet load", Start::kBothFiles},    {"wallet load", Start::kNoWallet},
      {"wallet change", Start::kBothFiles},  {"wallet change", Start::kNoWallet},
      {"wallet reset", Start::kBothFiles},   {"wallet reset", Start::kNoWallet},
      {"profile load", Start::kBothFiles},   {"profile load", Start::kNoDirectory},
      {"profile change", Start::kBothFiles}, {"profile reset", Start::kBothFiles},
  };
  return cases;
}

// Runs the case on a file system that `prepare` sets up; returns its
// outcome, and the files before and after, and after a clean run.
struct Outcome {
  Error error;
  std::map<std::string, FileState> before;
  std::map<std::string, FileState> after;
};

template <typename Prepare>
Outcome RunCase(const Case& c, const Prepare& prepare) {
  Home home(c.start);
  FaultInjectingFileSystem file_system(home.home().DataDirectory());
  prepare(&file_system);
  Outcome outcome;
  outcome.before = home.Files();
  outcome.error = StoreOperations().at(c.operation)(DataFiles(&file_system, home.home().path()));
  file_system.LoseWhatWasNotSynced();
  outcome.after = home.Files();
  return outcome;
}

// The files after a clean run of the case, and the calls of each kind it
// makes.
struct CleanRun {
  std::map<std::string, FileState> files;
  std::map<Call, int> calls;
  int all_calls = 0;
};

CleanRun RunClean(const Case& c) {
  Home home(c.start);
  FaultInjectingFileSystem file_system(home.home().DataDirectory());
  const Error error =
      StoreOperations().at(c.operation)(DataFiles(&file_system, home.home().path()));
  EXPECT_TRUE(error.ok()) << c.Name() << ": " << error.text();
  CleanRun run;
  run.files = home.Files();
  for (Call call : FaultInjectingFileSystem::kEveryCall) {
    run.calls[call] = file_system.calls(call);
    run.all_calls += file_system.calls(call);
  }
  return run;
}

// Each file as it was or as the clean run left it, and never emptied. A
// wallet that was missing may also be the empty one that a change creates
// before it changes it.
void ExpectEachFileOldOrNew(const Outcome& outcome, const CleanRun& clean,
                            const std::string& where) {
  for (const auto& [file, state] : outcome.after) {
    const FileState& old = outcome.before.at(file);
    const FileState& new_state = clean.files.at(file);
    const bool created_empty = file == "wallet" && !old && state == FileState("{}");
    EXPECT_TRUE(state == old || state == new_state || created_empty)
        << where << ": the " << file << " file is " << Show(state) << ", neither the old "
        << Show(old) << " nor the new " << Show(new_state);
  }
}

// The few failures that an operation drops on purpose, and then goes on,
// each the first sync of a directory: where the data directory's own
// creation is not synced into the home, a power cut loses only the first
// run's text, which the next start writes again; and a new empty wallet
// that is in place but not synced holds nothing of the user's either.
bool DroppedOnPurpose(const Case& c, Call call, int nth) {
  if (call != Call::kSyncDirectory || nth != 1) return false;
  if (c.start == Start::kNoDirectory) return c.operation == "profile load";
  return c.start == Start::kNoWallet &&
         (c.operation == "wallet load" || c.operation == "wallet change");
}

// Every failed call fails the operation, with that call's failure, and
// leaves each file whole.
TEST(SaveFaultsTest, EveryFailedCallFailsTheOperationAndLeavesEachFileWhole) {
  for (const Case& c : EveryCase()) {
    const CleanRun clean = RunClean(c);
    for (Call call : FaultInjectingFileSystem::kEveryCall) {
      for (int nth = 1; nth <= clean.calls.at(call); ++nth) {
        const std::string where = c.Name() + ", failed " + FaultInjectingFileSystem::NameOf(call) +
                                  " #" + std::to_string(nth);
        const Outcome outcome = RunCase(
            c, [&](FaultInjectingFileSystem* file_system) { file_system->FailCall(call, nth); });
        if (!DroppedOnPurpose(c, call, nth)) {
          EXPECT_FALSE(outcome.error.ok()) << where << ": reported success";
          // The failure is the call's own, even where the file it left
          // missing would fail a read after it.
          const std::string cause = std::string(FaultInjectingFileSystem::NameOf(call)) + " ";
          EXPECT_EQ(outcome.error.text().substr(0, cause.size()), cause) << where;
          EXPECT_NE(outcome.error.text().find(": injected failure"), std::string::npos)
              << where << ": " << outcome.error.text();
        }
        ExpectEachFileOldOrNew(outcome, clean, where);
      }
    }
  }
}

TEST(SaveFaultsTest, APowerCutAtAnyPointLeavesEachFileOldOrNewAndKeepsWhatWasReportedSaved) {
  for (const Case& c : EveryCase()) {
    const CleanRun clean = RunClean(c);
    for (int calls = 0; calls <= clean.all_calls; ++calls) {
      const std::string where = c.Name() + ", power cut after " + std::to_string(calls) + " calls";
      const Outcome outcome = RunCase(
          c, [&](FaultInjectingFileSystem* file_system) { file_system->CutPowerAfter(calls); });
      ExpectEachFileOldOrNew(outcome, clean, where);
      if (outcome.error.ok() && c.start != Start::kNoDirectory) {
        EXPECT_EQ(outcome.after, clean.files) << where << ": a save reported done was lost";
      }
    }
  }
}

// A save reads the file as it stands and writes it back under one hold of
// the lock, so that no other run's save can fall between the two; and it
// syncs the new file before its rename and the directory after.
TEST(SaveProtocolTest, ReadsAndReplacesUnderOneLockAndSyncsBothSidesOfTheRename) {
  const std::vector<std::string> replace = {"create {file}", "append {file}", "sync {file}",
                                            "close {file}",  "rename {file}", "sync directory vy"};
  const struct {
    std::string operation;
    std::vector<std::string> trace;
  } cases[] = {
      {"profile change", {"lock vy", "read profile.json", "{replace}", "unlock vy"}},
      {"profile reset", {"lock vy", "{replace}", "unlock vy"}},
      {"wallet change", {"lock vy", "read wallet.json", "{replace}", "unlock vy"}},
      {"wallet reset", {"lock vy", "{replace}", "unlock vy"}},
  };
  for (const auto& row : cases) {
    const std::string file = row.operation.rfind("wallet", 0) == 0 ? "wallet.json" : "profile.json";
    std::vector<std::string> expected;
    for (const std::string& step : row.trace) {
      if (step != "{replace}") {
        expected.push_back(step);
        continue;
      }
      for (std::string call : replace) {
        const size_t mark = call.find("{file}");
        if (mark != std::string::npos) call.replace(mark, 6, file);
        expected.push_back(call);
      }
    }
    Home home(Start::kBothFiles);
    FaultInjectingFileSystem file_system(home.home().DataDirectory());
    ASSERT_TRUE(
        StoreOperations().at(row.operation)(DataFiles(&file_system, home.home().path())).ok());
    EXPECT_EQ(file_system.trace(), expected) << row.operation;
  }
}

}  // namespace
}  // namespace vy::store
