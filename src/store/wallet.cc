#include "store/wallet.h"

#include <memory>
#include <string>
#include <string_view>

#include "json/reader.h"
#include "json/writer.h"

namespace vy::store {
namespace {

constexpr unsigned kWalletMode = 0644;

// The wallet file's text for an empty wallet.
constexpr char kEmptyWalletText[] = "{}";

Error WriteWalletFile(const DataFiles& files, const platform::DirectoryLock& lock,
                      std::string_view text) {
  return platform::ReplaceFile(files.file_system(), lock, files.WalletPath(), text, kWalletMode);
}

Error Decode(const std::string& text, json::NumberMap* holdings) {
  if (Error error = json::Read(text, holdings); !error.ok()) {
    return Error::Corruption(error.text());
  }
  return Error();
}

// Loads the wallet file over `holdings`, creating it under `lock` when it
// is missing.
Error LoadUnderLock(const DataFiles& files, const platform::DirectoryLock& lock,
                    json::NumberMap* holdings) {
  platform::FileSystem* file_system = files.file_system();
  const std::string path = files.WalletPath();
  std::string text;
  if (Error error = file_system->ReadWholeFile(path, &text); !error.ok()) {
    if (!error.IsNotFound()) return error;
    // Nothing is created without the lock: another run may be creating
    // the file or saving a purchase this moment. A data directory that is
    // not there cannot be locked either, but holds no file to create, and
    // the read below says which file is missing.
    if (!lock.held() && !lock.directory_missing()) return lock.error();
    // Under the lock the file is still missing, so "{}" overwrites no
    // purchase made meanwhile. A failed write shows up as the failed read
    // that follows, which names the wallet path.
    (void)WriteWalletFile(files, lock, kEmptyWalletText);
    holdings->clear();
    if (Error read = file_system->ReadWholeFile(path, &text); !read.ok()) return read;
  }
  return Decode(text, holdings);
}

}  // namespace

Error Wallet::GetFromJsonFile(const DataFiles& files) {
  std::string text;
  const Error error = files.file_system()->ReadWholeFile(files.WalletPath(), &text);
  if (error.ok()) return Decode(text, &holdings);
  if (!error.IsNotFound()) return error;
  // The lock is taken only when there is a file to create, so that reading
  // never waits for another run.
  const auto lock = files.file_system()->LockDirectory(files.directory());
  return LoadUnderLock(files, *lock, &holdings);
}

Error Wallet::PeekFromJsonFile(const DataFiles& files) {
  std::string text;
  if (Error error = files.file_system()->ReadWholeFile(files.WalletPath(), &text); !error.ok()) {
    return error;
  }
  return Decode(text, &holdings);
}

Error Wallet::ChangeAndSave(const DataFiles& files,
                            const std::function<Error(json::NumberMap* holdings)>& change) {
  const auto lock = files.file_system()->LockDirectory(files.directory());
  holdings.clear();
  if (Error error = LoadUnderLock(files, *lock, &holdings); !error.ok()) return error;
  if (Error error = change(&holdings); !error.ok()) return error;
  std::string text;
  if (Error error = json::Write(holdings, &text); !error.ok()) return error;
  return WriteWalletFile(files, *lock, text);
}

Error Wallet::Reset(const DataFiles& files) const {
  const auto lock = files.file_system()->LockDirectory(files.directory());
  return WriteWalletFile(files, *lock, kEmptyWalletText);
}

}  // namespace vy::store
