#include <gtest/gtest.h>
#include <windows.h>
// windows.h names its own ReplaceFile through a macro; ours is meant here.
#undef ReplaceFile

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/file_system.h"
#include "platform/system_message.h"
#include "platform/wide_text_windows.h"
#include "tests/support/directory_lock.h"

namespace vy::platform {
namespace {

namespace fs = std::filesystem;
using test_support::HoldLock;
using test_support::ReplaceUnderLock;

// A fresh folder whose name holds letters beyond ASCII, removed afterwards;
// its path is UTF-8 with "/" before the file names, as vy forms them.
class Folder {
 public:
  Folder() {
    path_ = fs::temp_directory_path() /
            fs::path(L"vy-\u00e5\u00df\u674e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                     std::to_wstring(counter_++));
    fs::create_directories(path_);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string Utf8() const { return Narrow(path_.wstring()); }
  std::string File(const std::string& name) const { return Utf8() + "/" + name; }
  static std::string Read(const std::string& path) {
    std::ifstream file(fs::path(Widen(path)), std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
      names.push_back(Narrow(entry.path().filename().wstring()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  static inline std::atomic<int> counter_{0};
  fs::path path_;
};

Error Replace(const std::string& path, std::string_view contents) {
  return ReplaceUnderLock(path, contents, 0600);
}

TEST(WindowsFilesTest, ReplacesWholeFilesByteForByte) {
  Folder folder;
  const std::string path = folder.File("profile.json");
  const std::string first = "{\"name\":\"\xc3\x85sa\"}\n\r\n";
  ASSERT_TRUE(Replace(path, first).ok());
  EXPECT_EQ(Folder::Read(path), first);
  ASSERT_TRUE(Replace(path, "{}").ok());
  EXPECT_EQ(Folder::Read(path), "{}");

  std::string read;
  ASSERT_TRUE(SystemFileSystem()->ReadWholeFile(path, &read).ok());
  EXPECT_EQ(read, "{}");
  // Only the file and the lock's file remain: no temporary file.
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{".lock", "profile.json"}));
}

TEST(WindowsFilesTest, TellsAMissingFileFromOtherFailures) {
  Folder folder;
  std::string read = "untouched";
  const Error error = SystemFileSystem()->ReadWholeFile(folder.File("wallet.json"), &read);
  EXPECT_TRUE(error.IsNotFound());
  EXPECT_EQ(error.text().rfind("open " + folder.File("wallet.json") + ": ", 0), 0u) << error.text();
  EXPECT_EQ(read, "untouched");

  ASSERT_TRUE(SystemFileSystem()->CreateDirectoryIfMissing(folder.File("vy"), 0755, nullptr).ok());
  EXPECT_TRUE(fs::is_directory(fs::path(Widen(folder.File("vy")))));
  ASSERT_TRUE(SystemFileSystem()->CreateDirectoryIfMissing(folder.File("vy"), 0755, nullptr).ok());
  EXPECT_FALSE(Replace(folder.File("vy"), "{}").ok());
}

TEST(WindowsFilesTest, TheNextSaveRemovesWhatAKilledWriterLeft) {
  Folder folder;
  const std::string leftover = folder.File(".wallet.json.tmp-4242-17-0");
  const std::string unrelated = folder.File(".wallet.json.tmp-x");
  std::ofstream(fs::path(Widen(leftover))) << "half";
  std::ofstream(fs::path(Widen(unrelated))) << "mine";
  ASSERT_TRUE(Replace(folder.File("wallet.json"), "{}").ok());
  EXPECT_EQ(folder.Entries(),
            (std::vector<std::string>{".lock", ".wallet.json.tmp-x", "wallet.json"}));
}

// Readers take no lock, so a save can come while one has the file open.
TEST(WindowsFilesTest, ASaveWaitsForAReaderThatHasTheFileOpen) {
  Folder folder;
  const std::string path = folder.File("profile.json");
  ASSERT_TRUE(Replace(path, "old").ok());
  // Opened as ReadWholeFile opens it, and held far longer than a read takes.
  const HANDLE reader = CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CloseHandle(reader);
  });
  const Error error = Replace(path, "new");
  closer.join();
  EXPECT_TRUE(error.ok()) << error.text();
  EXPECT_EQ(Folder::Read(path), "new");
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{".lock", "profile.json"}));
}

TEST(WindowsFilesTest, OneLockAtATimePerDirectory) {
  Folder folder;
  std::atomic<bool> second_held{false};
  auto first = HoldLock(folder.Utf8());
  ASSERT_NE(first, nullptr);
  std::thread second([&] { second_held = HoldLock(folder.Utf8()) != nullptr; });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(second_held) << "the second lock did not wait for the first";
  first.reset();
  second.join();
  EXPECT_TRUE(second_held);
}

// A device where a data file should be (NUL, the null device, which any
// folder names): nothing is read from it or written to it.
TEST(WindowsFilesTest, RefusesAnythingButAFileOnADisk) {
  Folder folder;
  const std::string device = folder.File("NUL");
  std::string read = "untouched";
  const Error error = SystemFileSystem()->ReadWholeFile(device, &read);
  EXPECT_EQ(error.text(), "open " + device + ": not a regular file");
  EXPECT_FALSE(error.IsNotFound());
  EXPECT_EQ(read, "untouched");
  EXPECT_EQ(Replace(device, "{}").text(), "open " + device + ": not a regular file");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{".lock"});
}

TEST(WindowsFilesTest, WritesNothingWhenTheLockCannotBeTaken) {
  Folder folder;
  const std::string path = folder.File("wallet.json");
  ASSERT_TRUE(Replace(path, "{\"BTC\":1}").ok());
  DeleteFileW(Widen(folder.File(".lock")).c_str());
  // A folder where the lock's file should be.
  ASSERT_TRUE(CreateDirectoryW(Widen(folder.File(".lock")).c_str(), nullptr));
  EXPECT_EQ(Replace(path, "{}").text(),
            "lock " + folder.Utf8() + ": " + SystemMessage(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Folder::Read(path), "{\"BTC\":1}");
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{".lock", "wallet.json"}));
}

// Windows would let the rename replace a read-only file; the attribute is
// how its user says it is not to be changed.
TEST(WindowsFilesTest, LeavesAReadOnlyFileAtOnce) {
  Folder folder;
  const std::string path = folder.File("wallet.json");
  ASSERT_TRUE(Replace(path, "{\"BTC\":1}").ok());
  ASSERT_TRUE(SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(Replace(path, "{}").text(), "open " + path + ": " + SystemMessage(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Folder::Read(path), "{\"BTC\":1}");
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{".lock", "wallet.json"}));
  SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Where this process may make a symbolic link (Windows in developer mode,
// or as an administrator; Wine only pretends to): the end-to-end tests
// under Wine save through a link that the Linux side made.
TEST(WindowsFilesTest, ReplacesTheFileBehindASymbolicLinkAndKeepsTheLink) {
  Folder folder;
  const std::string target = folder.File("real.json");
  const std::string link = folder.File("link.json");
  ASSERT_TRUE(Replace(target, "old").ok());
  CreateSymbolicLinkW(Widen(link).c_str(), L"real.json",
                      SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  const DWORD attributes = GetFileAttributesW(Widen(link).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    GTEST_SKIP() << "this system made no symbolic link";
  }
  ASSERT_TRUE(Replace(link, "new").ok());
  EXPECT_EQ(Folder::Read(target), "new");
  EXPECT_TRUE(GetFileAttributesW(Widen(link).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{".lock", "link.json", "real.json"}));
}

}  // namespace
}  // namespace vy::platform
