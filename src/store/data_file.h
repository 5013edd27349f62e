#ifndef VY_STORE_DATA_FILE_H_
#define VY_STORE_DATA_FILE_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "json/reader.h"
#include "platform/file_system.h"

namespace vy::store {

// What sets one data file apart from the other.
struct DataFileKind {
  // The permission bits a new file gets, less the umask.
  unsigned new_file_mode;
  // What a load writes where it finds no file.
  std::string_view first_text;
};

// One data file, and the one protocol by which it is read and written.
// Reading takes no lock. Everything that writes takes the lock of the
// file's folder first and holds it until the file is replaced whole
// (platform::ReplaceFile), so that runs at the same moment take turns and
// never lose each other's changes. Where the folder is not there, a write
// fails as reading the file there does, naming the file. Not thread-safe;
// cheap to copy. The file system must outlive it.
class DataFile {
 public:
  DataFile(platform::FileSystem* file_system, std::string path, const DataFileKind& kind);

  const std::string& path() const { return path_; }

  // The whole file as it is now. A missing file is Error::NotFound, and
  // nothing is created.
  Error Read(std::string* text) const;

  // The whole file. Where there is none, `when_missing` runs first (when
  // given; its failure ends the load), then, under the lock, the file is
  // read again, since another run may have made it meanwhile, and only
  // when it is still missing is the first text written and read back.
  // A first text that cannot be written fails the load with the write's
  // failure; one whose folder's sync failed (Error::NotDurable) does not.
  // A file that exists but cannot be read is never written over.
  Error ReadOrCreate(std::string* text, const std::function<Error()>& when_missing = {}) const;

  // What a change does with a file that is not there.
  enum class Missing { kFails, kIsCreated };

  // Under one hold of the lock: reads the file (a missing one as `missing`
  // says, created as ReadOrCreate creates it), lets `change` turn its text
  // into the new one, and replaces the file with that. A failure of
  // `change` ends the change and nothing is written. A save whose folder
  // could not be synced after the rename is Error::NotDurable: the change
  // is made (platform::ReplaceFile).
  Error ChangeAndSave(Missing missing, const std::function<Error(std::string* text)>& change) const;

  // Under the lock, replaces the whole file with `text`; Error::NotDurable
  // as ChangeAndSave says.
  Error Replace(std::string_view text) const;

 private:
  Error Lock(std::unique_ptr<platform::DirectoryLock>* lock) const;
  // Under `lock`: the file, created when it is missing.
  Error ReadOrCreateUnder(const platform::DirectoryLock& lock, std::string* text) const;

  platform::FileSystem* file_system_;
  std::string path_;
  DataFileKind kind_;
};

// Decodes a data file's text into a record or a map by the JSON reading
// rules. A text that cannot be decoded is Error::Corruption, so that a
// caller can tell it from a file that cannot be read.
template <typename Target>
Error Decode(std::string_view text, Target target) {
  if (Error error = json::Read(text, target); !error.ok()) return Error::Corruption(error.text());
  return Error();
}

}  // namespace vy::store

#endif  // VY_STORE_DATA_FILE_H_
