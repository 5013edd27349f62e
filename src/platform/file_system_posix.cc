#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>
#include <utility>

#include "platform/ownership_posix.h"
#include "platform/system_message.h"
#include "platform/temporary_name.h"

namespace vy::platform {
namespace {

// "open /home/ada/vy/profile.json: no such file or directory".
Error FileSystemError(std::string_view operation, const std::string& path, int error_number) {
  std::string text = std::string(operation) + " " + path + ": " +
                     SystemMessage(static_cast<unsigned long>(error_number));
  if (error_number == ENOENT) return Error::NotFound(std::move(text));
  return Error::Failure(std::move(text));
}

// The same form for a FIFO, a device or a socket where a data file should
// be, for which the system has no error of its own.
Error NotARegularFile(std::string_view operation, const std::string& path) {
  return Error::Failure(std::string(operation) + " " + path + ": not a regular file");
}

// A folder made by root in a home of another user's is that user's, or
// every later run of theirs would be refused it.
Error GiveNewFolderToOwnerOfParent(const std::string& path) {
  if (geteuid() != 0) return Error();
  // Not followed: had the folder been swapped for a link meanwhile, the
  // link's target is not the folder that was made.
  const int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return FileSystemError("chown", path, errno);
  Error error = GiveToOwnerOfFolder(DirectoryOf(path), descriptor, path);
  close(descriptor);
  return error;
}

bool WriteAll(int descriptor, std::string_view contents) {
  while (!contents.empty()) {
    ssize_t written = write(descriptor, contents.data(), contents.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    contents.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// A name beside `target` that no other writer, in this process or another,
// picks at the same moment; O_EXCL settles any remaining clash.
std::string TemporaryNameFor(const std::string& target) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return TemporaryName(target, static_cast<unsigned long>(getpid()), now.tv_nsec);
}

// Removes the temporary files that writers killed before their rename left
// in `directory`: those of the file `base`, or of every file when `base`
// is empty.
void RemoveLeftoverTemporaryFiles(const std::string& directory, std::string_view base) {
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    if (IsTemporaryName(entry->d_name, base)) unlinkat(dirfd(listing), entry->d_name, 0);
  }
  closedir(listing);
}

// A file opened with O_EXCL beside its target; see TemporaryFile.
class PosixTemporaryFile : public TemporaryFile {
 public:
  PosixTemporaryFile(std::string path, std::string target, std::string name, int descriptor)
      : TemporaryFile(std::move(path), std::move(target), std::move(name)),
        descriptor_(descriptor) {}
  ~PosixTemporaryFile() override {
    if (descriptor_ >= 0) close(descriptor_);
    if (!renamed_) unlink(name().c_str());
  }

  Error Append(std::string_view contents) override {
    if (!WriteAll(descriptor_, contents)) return FileSystemError("write", path(), errno);
    return Error();
  }
  Error Sync() override {
    if (fsync(descriptor_) != 0) return FileSystemError("sync", path(), errno);
    return Error();
  }
  Error Close() override {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (close(descriptor) != 0) return FileSystemError("close", path(), errno);
    return Error();
  }
  void MarkRenamed() { renamed_ = true; }

 private:
  int descriptor_;
  bool renamed_ = false;
};

// The directory's own descriptor, flock'ed; closing it lets the lock go.
class PosixDirectoryLock : public DirectoryLock {
 public:
  PosixDirectoryLock(std::string directory, int descriptor)
      : DirectoryLock(std::move(directory)), descriptor_(descriptor) {}
  ~PosixDirectoryLock() override { close(descriptor_); }

 private:
  int descriptor_;
};

class PosixFileSystem : public FileSystem {
 public:
  Error ReadWholeFile(const std::string& path, std::string* contents) override;
  Error CreateDirectoryIfMissing(const std::string& path, unsigned mode, bool* created) override;
  Error LockDirectory(const std::string& directory, std::unique_ptr<DirectoryLock>* lock) override;
  Error CreateTemporaryFile(const DirectoryLock& lock, const std::string& path,
                            unsigned new_file_mode, std::unique_ptr<TemporaryFile>* file) override;
  Error RenameOver(TemporaryFile* file) override;
  Error SyncDirectory(const std::string& directory, const std::string& path) override;
};

}  // namespace

FileSystem* SystemFileSystem() {
  static PosixFileSystem* const file_system = new PosixFileSystem;
  return file_system;
}

Error PosixFileSystem::ReadWholeFile(const std::string& path, std::string* contents) {
  // Root reads nothing through a link planted to show it a file of
  // someone else's.
  if (geteuid() == 0) {
    std::string target;
    if (Error error = ResolveDataFileLinks("open", path, &target); !error.ok()) return error;
  }
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return FileSystemError("open", path, errno);
  struct stat status;
  if (fstat(descriptor, &status) != 0) {
    const int error_number = errno;
    close(descriptor);
    return FileSystemError("open", path, error_number);
  }
  // A directory is left to the read, which names it as such.
  if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    close(descriptor);
    return NotARegularFile("open", path);
  }
  // What O_NONBLOCK means for a regular file is the file system's to say;
  // the read that follows wants all of it.
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags != -1) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t count = read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      int error_number = errno;
      close(descriptor);
      return FileSystemError("read", path, error_number);
    }
    if (count == 0) break;
    text.append(buffer, static_cast<size_t>(count));
  }
  close(descriptor);
  *contents = std::move(text);
  return Error();
}

Error PosixFileSystem::LockDirectory(const std::string& directory,
                                     std::unique_ptr<DirectoryLock>* lock) {
  const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return FileSystemError("lock", directory, errno);
  Error error = WaitForLock(directory, [&](bool* taken) {
    int result;
    while ((result = flock(descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    *taken = result == 0;
    if (result != 0 && errno != EWOULDBLOCK) return FileSystemError("lock", directory, errno);
    return Error();
  });
  if (!error.ok()) {
    close(descriptor);
    return error;
  }
  *lock = std::make_unique<PosixDirectoryLock>(directory, descriptor);
  return Error();
}

Error PosixFileSystem::CreateTemporaryFile(const DirectoryLock& lock, const std::string& path,
                                           unsigned new_file_mode,
                                           std::unique_ptr<TemporaryFile>* file) {
  // The link itself must survive the rename: it is the file it leads to
  // that is replaced.
  std::string target;
  if (Error error = ResolveDataFileLinks("open", path, &target); !error.ok()) return error;

  struct stat existing;
  const bool exists = stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return FileSystemError("open", path, EISDIR);
  if (exists && !S_ISREG(existing.st_mode)) return NotARegularFile("open", path);
  // The rename needs only the directory's permission; the file's own mode
  // must still have its say.
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return FileSystemError("open", path, errno);
  }

  const std::string target_directory = DirectoryOf(target);
  RemoveLeftoverTemporaryFiles(target_directory,
                               target_directory == lock.directory() ? "" : BaseNameOf(target));

  std::string temporary;
  int descriptor = -1;
  for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    temporary = TemporaryNameFor(target);
    descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      static_cast<mode_t>(new_file_mode));
    if (descriptor < 0 && errno != EEXIST) return FileSystemError("open", path, errno);
  }
  if (descriptor < 0) return FileSystemError("open", path, EEXIST);
  auto created = std::make_unique<PosixTemporaryFile>(path, target, temporary, descriptor);

  if (!exists) {
    if (Error error = GiveToOwnerOfFolder(target_directory, descriptor, path); !error.ok()) {
      return error;
    }
  } else {
    if (fchmod(descriptor, existing.st_mode & 07777) != 0) {
      return FileSystemError("chmod", path, errno);
    }
    // Only root can give the file back to another owner; anyone else
    // rewrites their own files, where this is a no-op.
    if ((existing.st_uid != geteuid() || existing.st_gid != getegid()) &&
        fchown(descriptor, existing.st_uid, existing.st_gid) != 0 && geteuid() == 0) {
      return FileSystemError("chown", path, errno);
    }
  }
  *file = std::move(created);
  return Error();
}

Error PosixFileSystem::RenameOver(TemporaryFile* file) {
  if (rename(file->name().c_str(), file->target().c_str()) != 0) {
    return FileSystemError("rename", file->path(), errno);
  }
  static_cast<PosixTemporaryFile*>(file)->MarkRenamed();
  return Error();
}

Error PosixFileSystem::SyncDirectory(const std::string& directory, const std::string& /*path*/) {
  const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return FileSystemError("sync", directory, errno);
  const int result = fsync(descriptor);
  const int error_number = errno;
  close(descriptor);
  if (result != 0) return FileSystemError("sync", directory, error_number);
  return Error();
}

Error PosixFileSystem::CreateDirectoryIfMissing(const std::string& path, unsigned mode,
                                                bool* created) {
  if (created != nullptr) *created = false;
  struct stat status;
  if (stat(path.c_str(), &status) == 0 || errno != ENOENT) return Error();
  if (mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0) {
    // Another run may have made it since the look, which is what was
    // wanted. Were it something else, what follows says so, as it would
    // have had that been there all along.
    if (errno == EEXIST) return Error();
    return FileSystemError("mkdir", path, errno);
  }
  if (Error error = GiveNewFolderToOwnerOfParent(path); !error.ok()) {
    rmdir(path.c_str());
    return error;
  }
  if (created != nullptr) *created = true;
  return Error();
}

}  // namespace vy::platform
