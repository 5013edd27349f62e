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
// "<home>/vy/wallet.json", through DataFile (data_file.h), which says what
// takes the lock. Not thread-safe.
struct Wallet {
  json::NumberMap holdings;

  // Fills the wallet from the wallet file over what it holds. A missing file
  // empties the wallet and is created as "{}" (never the data directory;
  // DataFile::ReadOrCreate). A file that exists but cannot be read, or that
  // is not a regular file, is returned as an error and left alone.
  Error GetFromJsonFile(const DataFiles& files);
  // Fills the wallet from the wallet file and only reads it: a missing file
  // is an error here and is not created.
  Error PeekFromJsonFile(const DataFiles& files);

  // Under one hold of the lock, loads the wallet file afresh in place of
  // what this wallet held (a missing file is created as GetFromJsonFile
  // creates it), hands the holdings to `change` and writes every entry
  // back, keys in byte order. Returns the first failure of the load, of
  // `change` (then nothing is written), of the encoding (an amount that is
  // NaN or infinite; nothing is written) or of the write; a write that is
  // made but whose folder could not be synced after it is
  // Error::NotDurable. The wallet keeps what `change` made of it even when
  // the save fails.
  Error ChangeAndSave(const DataFiles& files,
                      const std::function<Error(json::NumberMap* holdings)>& change);

  // Replaces the wallet file with "{}" (Error::NotDurable as above). The
  // wallet in memory stays.
  Error Reset(const DataFiles& files) const;
};

}  // namespace vy::store

#endif  // VY_STORE_WALLET_H_
