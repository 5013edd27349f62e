#include "platform/file_system.h"

#include <memory>
#include <utility>

namespace vy::platform {

DirectoryLock::DirectoryLock(const std::string& directory, Error error, bool directory_missing)
    : directory_(directory), error_(std::move(error)), directory_missing_(directory_missing) {}

std::unique_ptr<DirectoryLock> FileSystem::LockDirectory(const std::string& directory) {
  return std::make_unique<DirectoryLock>(directory);
}

Error ReplaceFile(FileSystem* file_system, const DirectoryLock& lock, const std::string& path,
                  std::string_view contents, unsigned new_file_mode) {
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
  // Until the directory is synced, the rename itself can be lost.
  return file_system->SyncDirectory(DirectoryOf(file->target()), path);
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace vy::platform
