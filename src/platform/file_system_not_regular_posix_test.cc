// Data files that are not regular files: a FIFO would hold a read for
// ever, a device would feed it without end, and a save would put a plain
// file in their place, or write through a link to them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/support/directory_lock.h"
#include "tests/support/files.h"
#include "tests/support/temporary_home.h"

namespace vy::platform {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// ReplaceFile as every writer calls it, with its directory locked: the
// text of its failure.
std::string Replace(const std::string& path, const std::string& contents) {
  return ReplaceUnderLock(path, contents, 0644).text();
}

TEST(ReadWholeFileTest, RefusesAnythingButARegularFileAndReadsNothingFromIt) {
  TemporaryHome home;
  const std::string fifo = home.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // Held open for writing with text waiting in it, which a read would take.
  const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "{}", 2), 2);
  fs::create_symlink("fifo", home.path() + "/link-to-fifo");
  fs::create_symlink("/dev/zero", home.path() + "/link-to-zero");

  for (const char* name : {"fifo", "link-to-fifo", "link-to-zero"}) {
    SCOPED_TRACE(name);
    const std::string path = home.path() + "/" + name;
    std::string contents = "untouched";
    const Error error = SystemFileSystem()->ReadWholeFile(path, &contents);
    EXPECT_EQ(error.text(), "open " + path + ": not a regular file");
    EXPECT_FALSE(error.IsNotFound());
    EXPECT_EQ(contents, "untouched");
  }
  char waiting[8];
  EXPECT_EQ(read(writer, waiting, sizeof waiting), 2) << "the text in the FIFO was read";
  close(writer);
}

TEST(ReplaceFileTest, RefusesAnythingButARegularFileAndWritesNothing) {
  TemporaryHome home;
  const std::string directory = home.path() + "/vy";
  const std::string elsewhere = home.path() + "/elsewhere";
  fs::create_directory(directory);
  fs::create_directory(elsewhere);
  ASSERT_EQ(mkfifo((directory + "/fifo.json").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((elsewhere + "/fifo").c_str(), 0644), 0);
  fs::create_symlink("../elsewhere/fifo", directory + "/link-to-fifo.json");
  std::vector<std::string> names = {"fifo.json", "link-to-fifo.json"};
  // A device of its own, the null device's number, where root may make one.
  if (mknod((elsewhere + "/device").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0) {
    fs::create_symlink("../elsewhere/device", directory + "/link-to-device.json");
    names.push_back("link-to-device.json");
  }
  const std::vector<std::string> directory_before = Entries(directory);
  const std::vector<std::string> elsewhere_before = Entries(elsewhere);

  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path = directory + "/" + name;
    EXPECT_EQ(Replace(path, "{}"), "open " + path + ": not a regular file");
  }
  EXPECT_EQ(Entries(directory), directory_before);
  EXPECT_EQ(Entries(elsewhere), elsewhere_before);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(directory + "/fifo.json")));
  EXPECT_TRUE(fs::is_symlink(directory + "/link-to-fifo.json"));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(elsewhere + "/fifo")));
  if (names.size() > 2) {
    EXPECT_TRUE(fs::is_character_file(elsewhere + "/device"));
  }
}

}  // namespace
}  // namespace vy::platform
