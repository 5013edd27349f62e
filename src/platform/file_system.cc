#include "platform/file_system.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>

namespace vy::platform {

Error ReplaceFile(FileSystem* file_system, const DirectoryLock& lock, const std::string& path,
                  std::string_view contents, unsigned new_file_mode) {
  // Under another directory's lock, another run could be writing this file.
  if (lock.directory() != DirectoryOf(path)) {
    return Error::Failure("replace " + path + ": the lock held is on " + lock.directory() +
                          ", not on the file's folder");
  }
  std::unique_ptr<TemporaryFile> file;
  if (Error error = file_system->CreateTemporaryFile(lock, path, new_file_mode, &file);
      !error.ok()) {
    return error;
  }
  if (Error error = file->Append(contents); !error.ok()) return error;
  // Synced before the rename, or a power cut could leave the new name on
  // a file whose text never reached the device: an empty wallet.
  if (Error error = file->Sync(); !error.ok()) return error;
  if (Error error = file->Close(); !error.ok()) return error;
  if (Error error = file_system->RenameOver(file.get()); !error.ok()) return error;
  // Until the directory is synced, the rename itself can be lost. But the
  // new text is what every reader sees now: calling that a failed save
  // would have the user make the same change twice.
  if (Error error = file_system->SyncDirectory(DirectoryOf(file->target()), path); !error.ok()) {
    return Error::NotDurable(path + " is saved, but may not survive a power cut: " + error.text());
  }
  return Error();
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

Error WaitForLock(const std::string& directory, const std::function<Error(bool* taken)>& try_once) {
  using Clock = std::chrono::steady_clock;
  // A save holds the lock for milliseconds: the first rests are short, so
  // that runs at the same moment follow each other closely.
  constexpr std::chrono::milliseconds kFirstRest{1};
  constexpr std::chrono::milliseconds kLongestRest{50};
  const Clock::time_point deadline = Clock::now() + kLockPatience;
  std::chrono::milliseconds rest = kFirstRest;
  for (;;) {
    bool taken = false;
    if (Error error = try_once(&taken); !error.ok()) return error;
    if (taken) return Error();
    if (Clock::now() >= deadline) {
      return Error::Failure("lock " + directory + ": another vy has been changing the files for " +
                            std::to_string(kLockPatience.count()) + " seconds");
    }
    std::this_thread::sleep_for(rest);
    rest = std::min(rest * 2, kLongestRest);
  }
}

}  // namespace vy::platform
