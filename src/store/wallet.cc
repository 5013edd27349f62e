#include "store/wallet.h"

#include <string>

#include "json/reader.h"
#include "json/writer.h"
#include "platform/files.h"
#include "store/file_url.h"

namespace vy::store {
namespace {

constexpr unsigned kWalletMode = 0644;

}  // namespace

const char kEmptyWalletText[] = "{}";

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
  return Load(path, lock);
}

Error Wallet::GetFromJsonFile(const platform::DirectoryLock& lock) {
  std::string path;
  if (Error error = GetFileUrl("wallet", &path); !error.ok()) return error;
  return Load(path, lock);
}

Error Wallet::PeekFromJsonFile() {
  std::string path;
  if (Error error = GetFileUrl("wallet", &path); !error.ok()) return error;
  std::string text;
  if (Error error = platform::ReadWholeFile(path, &text); !error.ok()) return error;
  return json::Read(text, &holdings);
}

Error Wallet::Load(const std::string& path, const platform::DirectoryLock& lock) {
  std::string text;
  bool missing = false;
  if (Error error = platform::ReadWholeFile(path, &text, &missing); !error.ok()) {
    if (!missing) return error;
    // Under the lock the file is still missing, so "{}" overwrites no
    // purchase made meanwhile. A failed write shows up as the failed read
    // that follows, which names the wallet path.
    (void)platform::ReplaceFile(lock, path, kEmptyWalletText, kWalletMode);
    holdings.clear();
    if (Error read = platform::ReadWholeFile(path, &text); !read.ok()) return read;
  }
  return json::Read(text, &holdings);
}

Error Wallet::WriteTo(const platform::DirectoryLock& lock, const std::string& path) const {
  std::string text;
  if (Error error = json::Write(holdings, &text); !error.ok()) return error;
  return platform::ReplaceFile(lock, path, text, kWalletMode);
}

Error Wallet::Reset() const {
  std::string path;
  if (Error error = GetFileUrl("wallet", &path); !error.ok()) return error;
  const platform::DirectoryLock lock(platform::DirectoryOf(path));
  return platform::ReplaceFile(lock, path, kEmptyWalletText, kWalletMode);
}

}  // namespace vy::store
