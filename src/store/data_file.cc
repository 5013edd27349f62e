#include "store/data_file.h"

#include <utility>

namespace vy::store {

DataFile::DataFile(platform::FileSystem* file_system, std::string path, const DataFileKind& kind)
    : file_system_(file_system), path_(std::move(path)), kind_(kind) {}

Error DataFile::Read(std::string* text) const { return file_system_->ReadWholeFile(path_, text); }

Error DataFile::ReadOrCreate(std::string* text, const std::function<Error()>& when_missing) const {
  Error error = Read(text);
  // Only a file that is not there is created: one that exists but cannot
  // be read may still hold the user's data.
  if (!error.IsNotFound()) return error;
  if (when_missing) {
    if (Error prepared = when_missing(); !prepared.ok()) return prepared;
  }
  std::unique_ptr<platform::DirectoryLock> lock;
  if (Error locked = Lock(&lock); !locked.ok()) return locked;
  return ReadOrCreateUnder(*lock, text);
}

Error DataFile::ChangeAndSave(Missing missing,
                              const std::function<Error(std::string* text)>& change) const {
  std::unique_ptr<platform::DirectoryLock> lock;
  if (Error error = Lock(&lock); !error.ok()) return error;
  std::string text;
  if (Error error = missing == Missing::kIsCreated ? ReadOrCreateUnder(*lock, &text) : Read(&text);
      !error.ok()) {
    return error;
  }
  if (Error error = change(&text); !error.ok()) return error;
  return platform::ReplaceFile(file_system_, *lock, path_, text, kind_.new_file_mode);
}

Error DataFile::Replace(std::string_view text) const {
  std::unique_ptr<platform::DirectoryLock> lock;
  if (Error error = Lock(&lock); !error.ok()) return error;
  return platform::ReplaceFile(file_system_, *lock, path_, text, kind_.new_file_mode);
}

Error DataFile::Lock(std::unique_ptr<platform::DirectoryLock>* lock) const {
  Error error = file_system_->LockDirectory(platform::DirectoryOf(path_), lock);
  if (!error.IsNotFound()) return error;
  // No folder holds no file to change, and the user knows the file by its
  // name: the failure is what reading it says.
  std::string text;
  Error read = Read(&text);
  return read.ok() ? error : read;
}

Error DataFile::ReadOrCreateUnder(const platform::DirectoryLock& lock, std::string* text) const {
  Error error = Read(text);
  if (!error.IsNotFound()) return error;
  Error written =
      platform::ReplaceFile(file_system_, lock, path_, kind_.first_text, kind_.new_file_mode);
  // A first text that a power cut takes back holds nothing of the user's:
  // the next load writes it again. Any other failure is the cause of the
  // file's absence (a full disk, a read-only one), which a read that
  // follows would only report as missing.
  if (!written.ok() && !written.IsNotDurable()) return written;
  return Read(text);
}

}  // namespace vy::store
