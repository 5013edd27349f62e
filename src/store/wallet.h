#ifndef VY_STORE_WALLET_H_
#define VY_STORE_WALLET_H_

#include <string>

#include "base/error.h"
#include "json/record.h"
#include "platform/files.h"

namespace vy::store {

// The amount held per currency code, keys exactly as given. Each command
// that needs the holdings loads a new wallet and drops it when it ends.
// Not thread-safe.
struct Wallet {
  json::NumberMap holdings;

  // Fills the wallet from the wallet file over what it holds. A missing file
  // is first created as "{}" (never the data directory) under the
  // data-directory lock; a file that exists but cannot be read is returned
  // as an error and left alone.
  Error GetFromJsonFile();
  // The same, for a caller that holds the data-directory lock already.
  Error GetFromJsonFile(const platform::DirectoryLock& lock);
  // Fills the wallet from the wallet file and only reads it: a missing file
  // is an error here and is not created.
  Error PeekFromJsonFile();

  // Writes every entry, keys in byte order, over the file at `path`. An
  // amount that is NaN or infinite fails before anything is written.
  // REQUIRES: `lock` is taken on the directory of `path`.
  Error WriteTo(const platform::DirectoryLock& lock, const std::string& path) const;

  // Replaces the wallet file with "{}" under the data-directory lock. The
  // wallet in memory stays.
  Error Reset() const;

 private:
  // Loads the file at `path`, creating it under `lock` when it is missing.
  Error Load(const std::string& path, const platform::DirectoryLock& lock);
};

// The wallet file's text for an empty wallet.
extern const char kEmptyWalletText[];

}  // namespace vy::store

#endif  // VY_STORE_WALLET_H_
