#ifndef VY_PLATFORM_FILE_SYSTEM_H_
#define VY_PLATFORM_FILE_SYSTEM_H_

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"

namespace vy::platform {

// An exclusive advisory lock on a directory, held for as long as this
// lives, so that runs which change a file in that directory take turns over
// the whole load, change and write. FileSystem::LockDirectory takes it.
class DirectoryLock {
 public:
  virtual ~DirectoryLock() = default;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  const std::string& directory() const { return directory_; }

 protected:
  explicit DirectoryLock(std::string directory) : directory_(std::move(directory)) {}

 private:
  std::string directory_;
};

// How long LockDirectory waits for another holder of the lock to let go:
// long enough for any save, which takes milliseconds, and short enough
// that a run stopped while it holds the lock (Ctrl-Z) stalls no other for
// long.
inline constexpr std::chrono::seconds kLockPatience{10};

// A new file beside the file that it is to replace, open for writing. Its
// errors name the file it replaces, as the user knows it. Dropped before
// FileSystem::RenameOver has put it in place, it is closed and removed.
class TemporaryFile {
 public:
  virtual ~TemporaryFile() = default;
  // It owns what the system holds open for it.
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  virtual Error Append(std::string_view contents) = 0;
  // Makes what was appended durable: once this returns, a power cut
  // cannot take it back.
  virtual Error Sync() = 0;
  virtual Error Close() = 0;

  // The path it replaces, as given ("wallet.json" of a link too).
  const std::string& path() const { return path_; }
  // The file it replaces, past every link.
  const std::string& target() const { return target_; }
  // Its own name.
  const std::string& name() const { return name_; }

 protected:
  TemporaryFile(std::string path, std::string target, std::string name)
      : path_(std::move(path)), target_(std::move(target)), name_(std::move(name)) {}

 private:
  std::string path_;
  std::string target_;
  std::string name_;
};

// The one door to the file system: every read, lock and write of the data
// files goes through it, so that tests can swap in one that fails chosen
// calls or loses what a power cut would. SystemFileSystem() is the real one,
// on POSIX systems or Windows as the build picks. Failures read as the
// system's, "<operation> <path>: <reason>", the reason in the system's own
// words; a path that does not exist fails with Error::NotFound.
//
// On POSIX systems, a run as root may be in another user's home (sudo -E):
// there it reads and writes through no link of a data file or of its
// folder unless each link is root's or belongs to the owner of the file it
// leads to, and none that leads to nothing ("<operation> <link>: a link
// owned by neither root nor its target's owner, which root does not
// follow", or "...: a link whose target does not exist, which root does
// not follow"); and a file or folder it creates gets the owner and group
// of the folder it is made in, when that is another user's.
//
// Thread-safe: it holds no state of its own.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Reads the whole file at `path`. Only a regular file is read, or one
  // that a link leads to: anything else (a FIFO, a device) fails at once
  // with "open <path>: not a regular file" and nothing is read from it, so
  // that it can neither block the read nor feed it without end.
  virtual Error ReadWholeFile(const std::string& path, std::string* contents) = 0;

  // Creates one directory level with `mode` less the umask, only when
  // nothing of that name exists; sets `*created` (when given) to whether it
  // did. Any other state is left alone and is no error here, also one that
  // comes between the look and the creation, as when runs started together
  // all make it: the file operations that follow report what is wrong.
  virtual Error CreateDirectoryIfMissing(const std::string& path, unsigned mode, bool* created) = 0;

  // Locks `directory` and hands the lock over in `*lock`, waiting at most
  // kLockPatience while another holds it; then it fails with "lock
  // <directory>: another vy has been changing the files for 10 seconds".
  // On POSIX systems the directory itself is locked, which adds no file to
  // it; Windows locks files only, so there the lock is a hidden file
  // ".lock" in the directory. A directory that does not exist fails with
  // Error::NotFound. Only one lock per directory at a time in a process:
  // a second one waits for the first.
  virtual Error LockDirectory(const std::string& directory,
                              std::unique_ptr<DirectoryLock>* lock) = 0;

  // Starts the replacement of `path` (see ReplaceFile): checks the file it
  // replaces, removes what killed writers left, and creates the temporary
  // file beside it, with the old file's permission bits and owner, or with
  // `new_file_mode` less the umask, and the folder's owner where root makes
  // it in another user's, for a new one.
  virtual Error CreateTemporaryFile(const DirectoryLock& lock, const std::string& path,
                                    unsigned new_file_mode,
                                    std::unique_ptr<TemporaryFile>* file) = 0;

  // Puts the closed `file` in the place of the file it replaces, in one
  // step: a reader sees the old file or the new one, never a part.
  virtual Error RenameOver(TemporaryFile* file) = 0;

  // Makes the names in `directory` durable, a rename into it among them.
  // `path` is the file whose save it finishes; errors name `directory`,
  // "sync <directory>: <reason>".
  virtual Error SyncDirectory(const std::string& directory, const std::string& path) = 0;
};

// The file system of the machine the program runs on.
FileSystem* SystemFileSystem();

// Replaces the file at `path` with `contents` atomically, the one way any
// data file is written: the text goes to a new file in the same directory,
// is synced to the device, renamed over the old one, and the directory is
// synced, so that a failure at any step, a killed run or a power cut leaves
// the old file or the new one, whole. A file that existed keeps its
// permission bits and owner; a new one is created with `new_file_mode` less
// the process's umask. When `path` is a symbolic link, the file it points
// to is replaced and the link stays.
//
// Nothing is written, and the old file stays as it is:
// - when `lock` is not on the directory of `path` ("replace <path>: the
//   lock held is on <directory>, not on the file's folder");
// - when the file, or a link's target, is a directory or anything else
//   but a regular file ("open <path>: not a regular file");
// - when the user may not write to the file, though the directory would
//   let a rename replace it: by its mode on POSIX systems, by its
//   read-only attribute on Windows ("open <path>: " and the reason that
//   opening it for writing gives).
// The rename is the point at which the change is made. A failed sync of
// the directory after it does not undo that, and is Error::NotDurable:
// "<path> is saved, but may not survive a power cut: sync <directory>:
// <reason>".
//
// Every writer holds that lock for the whole write, so a temporary file
// found while it is held belongs to a writer that was killed: before
// writing, the leftovers in the locked directory are removed, and those of
// the file itself beside a link's target elsewhere.
Error ReplaceFile(FileSystem* file_system, const DirectoryLock& lock, const std::string& path,
                  std::string_view contents, unsigned new_file_mode);

// The directory part of a path: everything before the last "/", which is
// "/" for a file at the root and "." for a path without one.
std::string DirectoryOf(const std::string& path);

// For the systems' LockDirectory: calls `try_once` until it sets `*taken`,
// resting a little longer after each try, or fails as LockDirectory says
// once kLockPatience has passed; a failure of `try_once` ends the wait.
Error WaitForLock(const std::string& directory, const std::function<Error(bool* taken)>& try_once);

}  // namespace vy::platform

#endif  // VY_PLATFORM_FILE_SYSTEM_H_
