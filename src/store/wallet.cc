#include "store/wallet.h"

#include <string>
#include <string_view>

#include "json/reader.h"
#include "json/writer.h"
#include "platform/files.h"
#include "store/file_url.h"

namespace vy::store {
namespace {

constexpr unsigned kWalletMode = 0644;

// The wallet file's text for an empty wallet.
constexpr char kEmptyWalletText[] = "{}";

Error WriteWalletFile(const platform::DirectoryLock& lock, const std::string& path,
                      std::string_view text) {
  return platform::ReplaceFile(lock, path, text, kWalletMode);
}

// Loads the file at `path` over `holdings`, creating it under `lock` when
// it is missing.
Error LoadUnderLock(const platform::DirectoryLock& lock, const std::string& path,
                    json::NumberMap* holdings) {
  std::string text;
  bool missing = false;
  if (Error error = platform::ReadWholeFile(path, &text, &missing); !error.ok()) {
    if (!missing) return error;
    // Nothing is created without the lock: another run may be creating
    // the file or saving a purchase this moment. A data directory that is
    // not there cannot be locked either, but holds no file to create, and
    // the read below says which file is missing.
    if (!lock.held() && !lock.directory_missing()) return lock.error();
    // Under the lock the file is still missing, so "{}" overwrites no
    // purchase made meanwhile. A failed write shows up as the failed read
    // that follows, which names the wallet path.
    (void)WriteWalletFile(lock, path, kEmptyWalletText);
    holdings->clear();
    if (Error read = platform::ReadWholeFile(path, &text); !read.ok()) return read;
  }
  return json::Read(text, holdings);
}

}  // namespace

Error Wallet::GetFromJsonFile() {
  std::string path;
  if (Error error = GetFileUrl("wallet", &path); !error.ok()) return error;
  std::string text;
  bool missing = false;
  const Error error = platform::ReadWholeFile(path, &text, &missing);
  if (error.ok()) return json::Read(text, &holdings);
  if (!missing) return error;
  // The lock is taken only when there is a file to create, so that reading
  // never waits for another run.
  const platform::DirectoryLock lock(platform::DirectoryOf(path));
  return LoadUnderLock(lock, path, &holdings);
}

Error Wallet::PeekFromJsonFile() {
  std::string path;
  if (Error error = GetFileUrl("wallet", &path); !error.ok()) return error;
  std::string text;
  if (Error error = platform::ReadWholeFile(path, &text); !error.ok()) return error;
  return json::Read(text, &holdings);
}

Error Wallet::ChangeAndSave(const std::function<Error(json::NumberMap* holdings)>& change) {
  std::string path;
  if (Error error = GetFileUrl("wallet", &path); !error.ok()) return error;
  const platform::DirectoryLock lock(platform::DirectoryOf(path));
  holdings.clear();
  if (Error error = LoadUnderLock(lock, path, &holdings); !error.ok()) return error;
  if (Error error = change(&holdings); !error.ok()) return error;
  std::string text;
  if (Error error = json::Write(holdings, &text); !error.ok()) return error;
  return WriteWalletFile(lock, path, text);
}

Error Wallet::Reset() const {
  std::string path;
  if (Error error = GetFileUrl("wallet", &path); !error.ok()) return error;
  const platform::DirectoryLock lock(platform::DirectoryOf(path));
  return WriteWalletFile(lock, path, kEmptyWalletText);
}

}  // namespace vy::store
