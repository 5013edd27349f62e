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
// outcome: the files before, as the operation left them, and after a power
// cut that follows it, and what else it left in the data directory.
struct Outcome {
  Error error;
  // The file the operation works on, as the store names it.
  std::string path;
  std::map<std::string, FileState> before;
  std::map<std::string, FileState> left;
  std::map<std::string, FileState> after;
  std::vector<std::string> strays;
};

template <typename Prepare>
Outcome RunCase(const Case& c, const Prepare& prepare) {
  Home home(c.start);
  FaultInjectingFileSystem file_system(home.home().DataDirectory());
  prepare(&file_system);
  Outcome outcome;
  outcome.before = home.Files();
  const DataFiles files(&file_system, home.home().path());
  EXPECT_TRUE(
      files.GetFileUrl(OnTheWallet(c.operation) ? "wallet" : "profile", &outcome.path).ok());
  outcome.error = StoreOperations().at(c.operation)(files);
  outcome.left = home.Files();
  if (Exists(home.home().DataDirectory())) {
    for (const std::string& name : Entries(home.home().DataDirectory())) {
      // Windows keeps the folder's lock in a file of its own.
      if (name != "profile.json" && name != "wallet.json" && name != ".lock") {
        outcome.strays.push_back(name);
      }
    }
  }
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

// The syncs of a directory that an operation makes for what holds nothing
// of the user's, and whose failure it drops: the data directory's creation
// in the home, which a first run syncs first, and a first text in place of
// a missing file (the first run's profile, an empty wallet), which the
// next load writes again.
bool DroppedOnPurpose(const Case& c, Call call, int nth) {
  if (call != Call::kSyncDirectory) return false;
  if (c.start == Start::kNoDirectory) return c.operation == "profile load" && nth <= 2;
  return c.start == Start::kNoWallet && nth == 1 &&
         (c.operation == "wallet load" || c.operation == "wallet change");
}

// Every call up to a save's rename, the rename too, can fail the save, and
// that failure is what the operation reports: the file is left as it was,
// and no temporary file beside it.
TEST(SaveFaultsTest, EveryFailedCallUpToTheRenameFailsTheOperationAndLeavesEachFileWhole) {
  for (const Case& c : EveryCase()) {
    const CleanRun clean = RunClean(c);
    for (Call call : FaultInjectingFileSystem::kEveryCall) {
      if (call == Call::kSyncDirectory) continue;
      for (int nth = 1; nth <= clean.calls.at(call); ++nth) {
        const std::string where = c.Name() + ", failed " + FaultInjectingFileSystem::NameOf(call) +
                                  " #" + std::to_string(nth);
        const Outcome outcome = RunCase(
            c, [&](FaultInjectingFileSystem* file_system) { file_system->FailCall(call, nth); });
        EXPECT_FALSE(outcome.error.ok()) << where << ": reported success";
        // The failure is the call's own, even where the file it left
        // missing would fail a read after it.
        const std::string cause = std::string(FaultInjectingFileSystem::NameOf(call)) + " ";
        EXPECT_EQ(outcome.error.text().substr(0, cause.size()), cause) << where;
        EXPECT_NE(outcome.error.text().find(": injected failure"), std::string::npos)
            << where << ": " << outcome.error.text();
        EXPECT_FALSE(outcome.error.IsNotDurable()) << where << ": " << outcome.error.text();
        ExpectEachFileOldOrNew(outcome, clean, where);
        EXPECT_EQ(outcome.strays, std::vector<std::string>{}) << where;
      }
    }
  }
}

// Once the rename is made, so is the change: a failed sync of the folder
// after it says that a power cut may take it back, but does not undo it,
// lest the user make it again. Where the save wrote only a first text, or
// the sync was the new data directory's, the failure is dropped.
TEST(SaveFaultsTest, AFailedSyncOfTheFolderAfterTheRenameKeepsTheChangeAndSaysSo) {
  for (const Case& c : EveryCase()) {
    const CleanRun clean = RunClean(c);
    for (int nth = 1; nth <= clean.calls.at(Call::kSyncDirectory); ++nth) {
      const std::string where = c.Name() + ", failed sync directory #" + std::to_string(nth);
      const Outcome outcome = RunCase(c, [&](FaultInjectingFileSystem* file_system) {
        file_system->FailCall(Call::kSyncDirectory, nth);
      });
      if (DroppedOnPurpose(c, Call::kSyncDirectory, nth)) {
        EXPECT_TRUE(outcome.error.ok()) << where << ": " << outcome.error.text();
      } else {
        EXPECT_TRUE(outcome.error.IsNotDurable()) << where << ": " << outcome.error.text();
        // The folder as the system names it follows, which Windows gives
        // in a form of its own.
        const std::string warning =
            outcome.path + " is saved, but may not survive a power cut: sync directory ";
        EXPECT_EQ(outcome.error.text().substr(0, warning.size()), warning) << where;
        EXPECT_NE(outcome.error.text().find(": injected failure"), std::string::npos) << where;
      }
      EXPECT_EQ(outcome.left, clean.files) << where << ": the change was not made";
      EXPECT_EQ(outcome.strays, std::vector<std::string>{}) << where;
      ExpectEachFileOldOrNew(outcome, clean, where);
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
