/*
 * Checks behaviour that the POSIX and Windows builds share: where a path is split into its folder,
 * what happens when several threads make one directory at once, and the refusal to save under a
 * lock held on another folder. The last two work on real directories under a TemporaryHome.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/directory_lock.h"
#include "tests/support/files.h"
#include "tests/support/temporary_home.h"

namespace vy::platform {
namespace {

using namespace test_support;

TEST(DirectoryOfTest, KeepsEverythingBeforeTheLastSlash) {
  struct Case {
    std::string path;
    std::string directory;
  };
  // The edges: a file in the root keeps "/" and not an empty text, a path without a slash means
  // the current directory, and a trailing slash is simply dropped.
  const Case cases[] = {
      {"/home/ada/vy/wallet.json", "/home/ada/vy"},
      {"vy/wallet.json", "vy"},
      {"C:\\Users\\Ada/vy/profile.json", "C:\\Users\\Ada/vy"},  // only "/" separates
      {"/wallet.json", "/"},
      {"wallet.json", "."},
      {"", "."},
      {"vy/", "vy"},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(DirectoryOf(row.path), row.directory) << "path: " << row.path;
  }
}

// First runs started together all make the data directory: the one that
// another made a moment before is what each wanted.
TEST(CreateDirectoryIfMissingTest, ADirectoryMadeMeanwhileByAnotherIsNoFailure) {
  constexpr int kRounds = 50;
  constexpr int kMakers = 4;
  TemporaryHome home;
  for (int round = 0; round < kRounds; ++round) {
    const std::string directory = home.path() + "/vy" + std::to_string(round);
    std::vector<std::string> failures(kMakers);
    // Not a vector of bool, which packs its elements into shared bytes: threads that set
    // neighbouring ones would race.
    std::vector<char> created(kMakers, 0);
    std::latch ready(kMakers);
    std::vector<std::thread> makers;
    for (int i = 0; i < kMakers; ++i) {
      makers.emplace_back([&, i] {
        bool made = false;
        // Holds each thread until all four are here, so that their calls overlap.
        ready.arrive_and_wait();
        failures[i] = SystemFileSystem()->CreateDirectoryIfMissing(directory, 0755, &made).text();
        created[i] = made;
      });
    }
    for (std::thread& maker : makers) maker.join();
    EXPECT_EQ(failures, std::vector<std::string>(kMakers)) << directory;
    // The system lets one mkdir succeed; the other threads find the directory there, at the look
    // or by the failure, and report it as not theirs.
    EXPECT_EQ(std::count(created.begin(), created.end(), 1), 1) << directory;
    EXPECT_TRUE(std::filesystem::is_directory(directory));
  }
}

// Another run may hold the lock of the file's own folder meanwhile.
TEST(ReplaceFileTest, WritesNothingUnderTheLockOfAnotherFolder) {
  TemporaryHome home;
  const std::string locked = home.path() + "/locked";
  const std::string other = home.path() + "/other";
  std::filesystem::create_directory(locked);
  std::filesystem::create_directory(other);
  const auto lock = HoldLock(locked);
  ASSERT_NE(lock, nullptr);
  const std::string path = other + "/wallet.json";
  EXPECT_EQ(ReplaceFile(SystemFileSystem(), *lock, path, "{}", 0644).text(),
            "replace " + path + ": the lock held is on " + locked + ", not on the file's folder");
  EXPECT_FALSE(Exists(path));
  EXPECT_TRUE(Entries(other).empty());
}

}  // namespace
}  // namespace vy::platform
