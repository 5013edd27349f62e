#ifndef VY_STORE_WALLET_H_
#define VY_STORE_WALLET_H_

#include <functional>

#include "base/error.h"
#include "json/record.h"
#include "store/data_files.h"

namespace vy::store {

// The amount held per currency code, keys exactly as given. Each command
// that needs the holdings makes a new wallet and drops it when it ends.
// Every method works on the wallet file of the data files it is given,
// "<home>/vy/wallet.json". Not thread-safe.
struct Wallet {
  json::NumberMap holdings;

  // Fills the wallet from the wallet file over what it holds. A missing file
  // is first created as "{}" (never the data directory) under the
  // data-directory lock, and a lock that cannot be taken fails the load
  // with its error. A file that exists but cannot be read, or that is not a
  // regular file, is returned as an error and left alone.
  Error GetFromJsonFile(const DataFiles& files);
  // Fills the wallet from the wallet file and only reads it: a missing file
  // is an error here and is not created.
  Error PeekFromJsonFile(const DataFiles& files);

  // Takes the data-directory lock, loads the wallet file afresh in place of
  // what this wallet held (a missing file is created as GetFromJsonFile
  // creates it), hands the holdings to `change` and writes every entry
  // back, keys in byte order. The lock is held from the load to the write,
  // so that runs at the same moment never lose each other's changes.
  // Returns the first failure of the load, of `change` (then nothing is
  // written), of the encoding (an amount that is NaN or infinite; nothing
  // is written) or of the write, which fails and writes nothing when the
  // lock cannot be taken or the file may not be written (ReplaceFile). The
  // wallet keeps what `change` made of it even when the save fails.
  Error ChangeAndSave(const DataFiles& files,
                      const std::function<Error(json::NumberMap* holdings)>& change);

  // Replaces the wallet file with "{}" under the data-directory lock. The
  // wallet in memory stays.
  Error Reset(const DataFiles& files) const;
};

}  // namespace vy::store

#endif  // VY_STORE_WALLET_H_
