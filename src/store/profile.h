#ifndef VY_STORE_PROFILE_H_
#define VY_STORE_PROFILE_H_

#include <functional>
#include <string>

#include "base/error.h"
#include "base/timestamp.h"
#include "json/record.h"
#include "store/data_files.h"

namespace vy::store {

// What the program knows about its one user, and the profile file that
// keeps it. Plain data: the fields are public and saved in this order.
// Not thread-safe; only the main task uses a profile.
struct Profile {
  std::string Name;
  std::string Token;         // for the fiat exchange-rate service; empty when unset
  std::string BaseCurrency;  // the setter allows kBaseCurrencies; a file may hold anything
  std::string FileUrl;       // every save goes to this path
  Timestamp LastCheckedTime;
  double LastCheckedAmount = 0;

  // Loads the file at `FileUrl` over this record: members present replace
  // fields, the rest stay. When the file does not exist, creates the data
  // directory of `files` if needed and writes the first-run text first
  // (DataFile::ReadOrCreate). A file that exists but cannot be read, or
  // that is not a regular file, is returned as an error and never written.
  Error GetFromJsonFile(const DataFiles& files);
  // Loads the profile file of `files` over this record and only reads it: a
  // missing file is an error here and is not created. A text that cannot be
  // decoded fails with Error::Corruption.
  Error PeekFromJsonFile(const DataFiles& files);

  // Every change below is made to this record first, where it stays even
  // when the save fails. The save then changes the same fields in the file
  // as it stands on disk now (DataFile::ChangeAndSave), so that whatever
  // another run saved since this record was loaded is kept. A file that
  // cannot be read or decoded at that moment is returned as an error and
  // not written over. A save that is made but whose folder could not be
  // synced after it is Error::NotDurable (DataFile::ChangeAndSave); so is
  // such a Reset.

  // Sets `FileUrl` to the profile path of `files` and saves it there.
  Error RestoreFileUrl(const DataFiles& files);

  Error SetTokenAndSave(const DataFiles& files, const std::string& token);
  // Refuses the empty name.
  Error SetNameAndSave(const DataFiles& files, const std::string& name);
  // kBaseCurrencies, any case. A currency other than the one held sets
  // `LastCheckedAmount` to 0, as a reset does, so that no report compares
  // totals in two currencies; `LastCheckedTime` stays. The same currency
  // again leaves the total as it is.
  Error SetCurrencyAndSave(const DataFiles& files, const std::string& currency);
  // Records a valuation of `amount` taken at `time`.
  Error SetLastCheckedAndSave(const DataFiles& files, const Timestamp& time, double amount);

  // Replaces the whole file at this record's `FileUrl` with `replacement`;
  // this record stays as it is.
  Error Reset(const DataFiles& files, const Profile& replacement) const;

  // "Name: ...\nToken: ...\nBase Currency: ..." with the token masked, no
  // final line feed.
  std::string String() const;

  // The sign of the base currency (kBaseCurrencies), matched byte for
  // byte; the default currency's, "£", for any other code.
  std::string GetFiatSymbol() const;

  // The record as the JSON reader and writer see it, bound to this object.
  json::Record Fields();
  json::Record Fields() const;

 private:
  // Applies `change` to this record, then saves as described above.
  Error ChangeAndSave(const DataFiles& files, const std::function<void(Profile*)>& change);
};

// What `reset` writes: "Chief", no token, GBP, no path, the time the
// program started (`start_time`), 0.
Profile DefaultProfile(const Timestamp& start_time);

}  // namespace vy::store

#endif  // VY_STORE_PROFILE_H_
