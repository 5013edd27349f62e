#ifndef VY_TESTS_SUPPORT_STORE_OPERATIONS_H_
#define VY_TESTS_SUPPORT_STORE_OPERATIONS_H_

// Every load and save of the data store by name, for the tests of what
// each does with a data file it must refuse. Each works on the data files
// it is given, as a run of vy would.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/timestamp.h"
#include "store/data_files.h"
#include "store/profile.h"
#include "store/wallet.h"

namespace vy::test_support {

// The profile as start-up makes it before loading: its path computed.
inline store::Profile ProfileAtItsPath(const store::DataFiles& files) {
  store::Profile profile;
  EXPECT_TRUE(files.GetFileUrl("profile", &profile.FileUrl).ok());
  return profile;
}

// What `reset` writes as the profile: the defaults, with a start time of
// its own.
inline store::Profile DefaultProfileOfATestRun() {
  Timestamp start_time;
  EXPECT_TRUE(ParseRfc3339("2024-03-05T18:40:00.5+01:00", &start_time).ok());
  return store::DefaultProfile(start_time);
}

using StoreOperation = std::function<Error(const store::DataFiles& files)>;

inline const std::map<std::string, StoreOperation>& StoreOperations() {
  using store::DataFiles;
  static const std::map<std::string, StoreOperation> operations = {
      {"wallet load",
       [](const DataFiles& files) { return store::Wallet().GetFromJsonFile(files); }},
      {"wallet change",
       [](const DataFiles& files) {
         return store::Wallet().ChangeAndSave(files, [](json::NumberMap* holdings) {
           (*holdings)["BTC"] = 2;
           return Error();
         });
       }},
      {"wallet reset", [](const DataFiles& files) { return store::Wallet().Reset(files); }},
      {"profile load",
       [](const DataFiles& files) { return ProfileAtItsPath(files).GetFromJsonFile(files); }},
      {"profile change",
       [](const DataFiles& files) {
         return ProfileAtItsPath(files).SetNameAndSave(files, "Grace");
       }},
      {"profile reset",
       [](const DataFiles& files) {
         return ProfileAtItsPath(files).Reset(files, DefaultProfileOfATestRun());
       }},
  };
  return operations;
}

inline const std::vector<std::string> kEveryStoreOperation = {"wallet load",    "wallet change",
                                                              "wallet reset",   "profile load",
                                                              "profile change", "profile reset"};

// Whether the operation named loads, and so takes no lock while the file
// is there.
inline bool Loads(const std::string& operation) {
  return operation.find("load") != std::string::npos;
}

// Whether the operation named works on the wallet file, or else on the
// profile file.
inline bool OnTheWallet(const std::string& operation) { return operation.rfind("wallet", 0) == 0; }

// Runs the operations named on `files`, in that order: one line each, the name, ": "
// and the text of its failure, nothing for success.
inline std::string RunStoreOperations(const store::DataFiles& files,
                                      const std::vector<std::string>& names) {
  std::string lines;
  for (const std::string& name : names) {
    lines += name + ": " + StoreOperations().at(name)(files).text() + "\n";
  }
  return lines;
}

// The lines RunStoreOperations gives when each operation ends as
// `outcome` says.
inline std::string StoreOutcomes(const std::vector<std::string>& names,
                                 const std::function<std::string(const std::string&)>& outcome) {
  std::string lines;
  for (const std::string& name : names) lines += name + ": " + outcome(name) + "\n";
  return lines;
}

}  // namespace vy::test_support

#endif  // VY_TESTS_SUPPORT_STORE_OPERATIONS_H_
