/*
 * Tries the POSIX file system on real files under a TemporaryHome: whole reads, saves that rename
 * a temporary file over the target, the clearing of leftovers, and the making of one directory. A
 * save goes through Replace, and the checks afterwards look at the text, the mode and the names
 * left in the folder. Two cases fork: one child bears a file size limit, the other holds the lock
 * while the parent tries to save.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/directory_lock.h"
#include "tests/support/file_modes_posix.h"
#include "tests/support/files.h"
#include "tests/support/temporary_home.h"

namespace vy::platform {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// ReplaceFile as every writer calls it: with its directory locked.
Error Replace(const std::string& path, const std::string& contents, mode_t mode) {
  return ReplaceUnderLock(path, contents, mode);
}

// Runs ReplaceFile in a child process whose files may not grow past
// `byte_limit`, the one way to make a write fail even for root. Returns
// whether the child's ReplaceFile reported success.
bool ReplaceWithFileSizeLimit(const std::string& path, const std::string& contents,
                              rlim_t byte_limit) {
  pid_t child = fork();
  if (child == 0) {
    // A write past the limit raises SIGXFSZ, which by default kills the process. Ignored, it
    // leaves write to fail with EFBIG, so that the save's own error path runs.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {byte_limit, byte_limit};
    setrlimit(RLIMIT_FSIZE, &limit);
    // _exit runs no exit handlers and flushes no stdio buffers copied from the parent, so nothing
    // is done twice.
    _exit(Replace(path, contents, 0644).ok() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ReadWholeFileTest, TellsAMissingFileFromOneThatCannotBeRead) {
  TemporaryHome home;
  std::string contents;
  Error error = SystemFileSystem()->ReadWholeFile(home.path() + "/absent", &contents);
  EXPECT_EQ(error.text(), "open " + home.path() + "/absent: no such file or directory");
  EXPECT_TRUE(error.IsNotFound());

  // A directory opens for reading and passes ReadWholeFile's type check; it is read that fails
  // with EISDIR, hence "read" in the text.
  fs::create_directory(home.path() + "/folder");
  error = SystemFileSystem()->ReadWholeFile(home.path() + "/folder", &contents);
  EXPECT_EQ(error.text(), "read " + home.path() + "/folder: is a directory");
  EXPECT_FALSE(error.IsNotFound());

  // A link to itself fails with ELOOP. Something is there, so it must not pass for a missing file.
  fs::create_symlink("loop", home.path() + "/loop");
  error = SystemFileSystem()->ReadWholeFile(home.path() + "/loop", &contents);
  EXPECT_FALSE(error.ok());
  EXPECT_FALSE(error.IsNotFound());
}

TEST(ReadWholeFileTest, ReadsEveryByteOfALargeFile) {
  TemporaryHome home;
  // Longer than four buffers of 65536 bytes (262144), so the read loop must join at least five
  // pieces. The zero byte would cut the text short if it were taken for a C string.
  std::string large(300000, 'x');
  large[123456] = '\0';
  WriteFile(home.path() + "/large", large);
  std::string contents;
  ASSERT_TRUE(SystemFileSystem()->ReadWholeFile(home.path() + "/large", &contents).ok());
  EXPECT_EQ(contents, large);
}

TEST(ReplaceFileTest, CreatesANewFileWithTheGivenModeLessTheUmask) {
  TemporaryHome home;
  // A new file keeps the mode that open gave it, so the umask counts: 0600 less 022 stays 0600,
  // while 0666 less 022 is 0644.
  KnownUmask umask_022;
  const std::string path = home.path() + "/new.json";
  ASSERT_TRUE(Replace(path, "{}", 0600).ok());
  EXPECT_EQ(ReadFile(path), "{}");
  EXPECT_EQ(Permissions(path), 0600u);
  const std::string other = home.path() + "/other.json";
  ASSERT_TRUE(Replace(other, "[]", 0666).ok());
  EXPECT_EQ(Permissions(other), 0644u);
}

TEST(ReplaceFileTest, KeepsThePermissionOfAFileThatExisted) {
  TemporaryHome home;
  const std::string path = home.path() + "/kept.json";
  WriteFile(path, "old text");
  // Unlike the 0600 passed below, so that the check tells a mode copied from the old file from one
  // given to a new file.
  fs::permissions(path, fs::perms(0640));
  ASSERT_TRUE(Replace(path, "new", 0600).ok());
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(Permissions(path), 0640u);
  EXPECT_EQ(Entries(home.path()), std::vector<std::string>{"kept.json"});
}

TEST(ReplaceFileTest, ReplacesTheFileBehindASymbolicLinkAndKeepsTheLink) {
  TemporaryHome home;
  fs::create_directory(home.path() + "/real");
  const std::string target = home.path() + "/real/data.json";
  WriteFile(target, "old");
  const std::string link = home.path() + "/link.json";
  fs::create_symlink("real/data.json", link);
  ASSERT_TRUE(Replace(link, "new", 0600).ok());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(target), "new");
}

TEST(ReplaceFileTest, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  TemporaryHome home;
  const std::string path = home.path() + "/wallet.json";
  const std::string old_text = "{\"BTC\":0.5}";
  WriteFile(path, old_text);
  // The first write can store 100 of the 4096 bytes; WriteAll goes on with the other 3996 and that
  // write fails. The temporary file's destructor then unlinks it.
  EXPECT_FALSE(ReplaceWithFileSizeLimit(path, std::string(4096, ' '), 100));
  EXPECT_EQ(ReadFile(path), old_text);
  EXPECT_EQ(Entries(home.path()), std::vector<std::string>{"wallet.json"});
  EXPECT_TRUE(ReplaceWithFileSizeLimit(path, "{}", 100));
  EXPECT_EQ(ReadFile(path), "{}");
}

TEST(ReplaceFileTest, RefusesADirectoryInPlaceOfTheFile) {
  TemporaryHome home;
  fs::create_directory(home.path() + "/taken");
  Error error = Replace(home.path() + "/taken", "{}", 0644);
  EXPECT_EQ(error.text(), "open " + home.path() + "/taken: is a directory");
  EXPECT_EQ(Entries(home.path()), std::vector<std::string>{"taken"});
}

TEST(ReplaceFileTest, RemovesWhatKilledWritersLeftAndNothingElse) {
  TemporaryHome home;
  const std::string path = home.path() + "/wallet.json";
  WriteFile(path, "{}");
  // A leftover is a dot, a data file's name, ".tmp-" and three numbers joined by dashes, with
  // nothing after them; each false row misses some part of that.
  const struct {
    const char* name;
    bool leftover;
  } entries[] = {
      {".wallet.json.tmp-4242-123456789-0", true},
      {".profile.json.tmp-1-2-3", true},  // another data file's, in the locked directory
      {".wallet.json.tmp-4242-123456789", false},
      {".wallet.json.tmp-4242-12x-0", false},
      {".wallet.json.tmp-4242-123-0-", false},
      {"wallet.json.tmp-1-2-3", false},
      {".tmp-1-2-3", false},
      {"notes.txt", false},
  };
  for (const auto& entry : entries) WriteFile(home.path() + "/" + entry.name, "x");
  ASSERT_TRUE(Replace(path, "{\"BTC\":1}", 0644).ok());
  EXPECT_EQ(ReadFile(path), "{\"BTC\":1}");
  for (const auto& entry : entries) {
    EXPECT_EQ(fs::exists(home.path() + "/" + entry.name), !entry.leftover) << entry.name;
  }
}

TEST(ReplaceFileTest, BesideALinksTargetRemovesOnlyThatFilesLeftovers) {
  TemporaryHome home;
  fs::create_directory(home.path() + "/vy");
  fs::create_directory(home.path() + "/dotfiles");
  const std::string target = home.path() + "/dotfiles/profile.json";
  WriteFile(target, "old");
  fs::create_symlink(target, home.path() + "/vy/profile.json");
  WriteFile(home.path() + "/dotfiles/.profile.json.tmp-1-2-3", "x");
  // The lock held is on vy, so another writer may be at work on other.json here; its file must
  // stay.
  WriteFile(home.path() + "/dotfiles/.other.json.tmp-1-2-3", "x");
  ASSERT_TRUE(Replace(home.path() + "/vy/profile.json", "new", 0600).ok());
  EXPECT_EQ(ReadFile(target), "new");
  EXPECT_EQ(Entries(home.path() + "/dotfiles"),
            (std::vector<std::string>{".other.json.tmp-1-2-3", "profile.json"}));
}

TEST(ReplaceFileTest, LeavesTheTemporaryFileOfAWriterThatHoldsTheLock) {
  TemporaryHome home;
  const std::string path = home.path() + "/wallet.json";
  const std::string temporary = home.path() + "/.wallet.json.tmp-1-2-3";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t writer = fork();
  if (writer == 0) {
    // A writer caught between writing its temporary file and renaming it.
    const auto lock = HoldLock(home.path());
    // The name has the form of a leftover, so a Replace that did not wait for the lock would
    // delete it and fail the rename below.
    WriteFile(temporary, "{\"ETH\":2}");
    (void)!write(ready[1], "x", 1);
    usleep(300 * 1000);
    _exit(rename(temporary.c_str(), path.c_str()) == 0 ? 0 : 1);
  }
  char byte;
  // Returns once the child has the lock and its file is written; a save begun sooner could take
  // the lock first.
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  close(ready[1]);
  EXPECT_TRUE(Replace(path, "{\"BTC\":1}", 0644).ok());
  int status = 0;
  waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer's rename failed";
  EXPECT_EQ(ReadFile(path), "{\"BTC\":1}");
  EXPECT_EQ(Entries(home.path()), std::vector<std::string>{"wallet.json"});
}

TEST(CreateDirectoryIfMissingTest, CreatesOneLevelOnlyWhenNothingIsThere) {
  TemporaryHome home;
  KnownUmask umask_022;
  const std::string directory = home.path() + "/vy";
  bool created = false;
  ASSERT_TRUE(SystemFileSystem()->CreateDirectoryIfMissing(directory, 0755, &created).ok());
  EXPECT_TRUE(created);
  EXPECT_EQ(Permissions(directory), 0755u);
  // Differs from the 0755 asked for, so a second call that set the mode again would show.
  fs::permissions(directory, fs::perms(0700));
  ASSERT_TRUE(SystemFileSystem()->CreateDirectoryIfMissing(directory, 0755, &created).ok());
  EXPECT_FALSE(created);
  EXPECT_EQ(Permissions(directory), 0700u);
  // The parent folder is missing, so mkdir fails and no level above is made. Null is accepted
  // where the caller does not ask who made the directory.
  EXPECT_FALSE(
      SystemFileSystem()->CreateDirectoryIfMissing(home.path() + "/a/b", 0755, nullptr).ok());
  EXPECT_FALSE(fs::exists(home.path() + "/a"));
}

}  // namespace
}  // namespace vy::platform
