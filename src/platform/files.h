#ifndef VY_PLATFORM_FILES_H_
#define VY_PLATFORM_FILES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vy::platform {

// Reads the whole file at `path`. On failure `*missing` (when given) tells
// whether the file does not exist, the one case in which a caller may
// create it; any other failure means the file is there but unreadable.
// Only a regular file is read, or one that a link leads to: anything else
// (a FIFO, a device) fails at once with "open <path>: not a regular file"
// and nothing is read from it, so that it can neither block the read nor
// feed it without end.
Error ReadWholeFile(const std::string& path, std::string* contents, bool* missing = nullptr);

// Holds an exclusive advisory lock on a directory for as long as it lives,
// so that runs which change a file in that directory take turns over the
// whole load, change and write. On POSIX systems the directory itself is
// locked, which adds no file to it; Windows locks files only, so there the
// lock is a hidden file ".lock" in the directory. A directory that cannot
// be opened or locked is not locked: `held()` is false and `error()` says
// why ("lock <directory>: <reason>"), and ReplaceFile fails with that
// error, or with the file's own when there is no such directory. Only one
// lock per directory at a time in a process: a second one would wait for
// the first for ever.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::string& directory);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  const std::string& directory() const { return directory_; }
  bool held() const { return error_.ok(); }
  // Why the lock is not held; success when it is.
  const Error& error() const { return error_; }
  // Whether the lock failed because there is no such directory, where no
  // file can be written either.
  bool directory_missing() const { return directory_missing_; }

 private:
  std::string directory_;
  std::intptr_t system_handle_ = -1;  // the directory's descriptor, or the lock file's HANDLE
  Error error_;
  bool directory_missing_ = false;
};

// Replaces the file at `path` with `contents` atomically: the text goes to a
// new file in the same directory, is flushed to the device and renamed over
// the old one, so a failure at any step leaves the old file whole. A file
// that existed keeps its permission bits and owner; a new one is created
// with `new_file_mode` less the process's umask. When `path` is a symbolic
// link, the file it points to is replaced and the link stays.
//
// Nothing is written, and the old file stays as it is:
// - when `lock` is not held: its error is returned, or, where there is no
//   such directory, "open <path>: " and the reason a file there cannot be
//   opened, as before any lock;
// - when the file, or a link's target, is a directory or anything else
//   but a regular file ("open <path>: not a regular file");
// - when the user may not write to the file, though the directory would
//   let a rename replace it: by its mode on POSIX systems, by its
//   read-only attribute on Windows ("open <path>: " and the reason that
//   opening it for writing gives).
//
// REQUIRES: `lock` is taken on the directory of `path`. Every writer holds
// it for the whole write, so a temporary file found while it is held
// belongs to a writer that was killed: before writing, ReplaceFile removes
// every such leftover from the locked directory, and those of the file
// itself beside a link's target elsewhere.
Error ReplaceFile(const DirectoryLock& lock, const std::string& path, std::string_view contents,
                  unsigned new_file_mode);

// Creates one directory level with `mode` less the umask, only when nothing
// of that name exists. Any other state is left alone and is no error here:
// the file operations that follow report it.
Error CreateDirectoryIfMissing(const std::string& path, unsigned mode);

// The directory part of a path: everything before the last "/", which is
// "/" for a file at the root and "." for a path without one.
std::string DirectoryOf(const std::string& path);

}  // namespace vy::platform

#endif  // VY_PLATFORM_FILES_H_
