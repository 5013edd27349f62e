#ifndef VY_STORE_WALLET_H_
#define VY_STORE_WALLET_H_

#include <string>

#include "base/error.h"
#include "json/record.h"

namespace vy::store {

// The amount held per currency code, keys exactly as given. Each command
// that needs the holdings loads a new wallet and drops it when it ends.
// Not thread-safe.
struct Wallet {
  json::NumberMap holdings;

  // Fills the wallet from the wallet file over what it holds. A missing file
  // is first created as "{}" (never the data directory); a file that exists
  // but cannot be read is returned as an error and left alone.
  Error GetFromJsonFile();

  // Writes every entry, keys in byte order, over the file at `path`. An
  // amount that is NaN or infinite fails before anything is written.
  Error WriteTo(const std::string& path) const;

  // Replaces the wallet file with "{}". The wallet in memory stays.
  Error Reset() const;
};

// The wallet file's text for an empty wallet.
extern const char kEmptyWalletText[];

}  // namespace vy::store

#endif  // VY_STORE_WALLET_H_
