#include "store/profile.h"

#include <string>
#include <vector>

#include "base/quote.h"
#include "base/upper_case.h"
#include "base/utf8.h"
#include "json/writer.h"
#include "store/data_file.h"
#include "store/fiat_currency.h"

namespace vy::store {
namespace {

constexpr unsigned kDataDirectoryMode = 0755;

// The exact text a first run writes; it is not what a save would write.
constexpr char kFirstRunProfileText[] =
    "{\n\t\t\t\"name\": \"Chief\",\n\t\t\t\"token\": \"\",\n\t\t\t\"baseCurrency\": \"GBP\"\n\t\t}";

constexpr DataFileKind kProfileFile = {
    .new_file_mode = 0600,
    .first_text = kFirstRunProfileText,
};

DataFile ProfileFileAt(const DataFiles& files, const std::string& path) {
  return DataFile(files.file_system(), path, kProfileFile);
}

// A first run's data directory, made only where nothing of that name is.
Error MakeDataDirectory(const DataFiles& files) {
  bool created = false;
  if (Error error = files.file_system()->CreateDirectoryIfMissing(files.directory(),
                                                                  kDataDirectoryMode, &created);
      !error.ok()) {
    return error;
  }
  // Left unsynced, a power cut could take the new directory, and with it
  // the first-run text, which holds nothing of the user's: the next start
  // writes it again.
  if (created) (void)files.file_system()->SyncDirectory(files.home(), files.directory());
  return Error();
}

// The token's characters (code points; a stray byte counts as one) split
// into those shown as "*" and the last four, shown as they are.
std::string MaskToken(const std::string& token) {
  std::vector<size_t> starts;
  std::string_view rest = token;
  while (!rest.empty()) {
    starts.push_back(token.size() - rest.size());
    rest.remove_prefix(DecodeUtf8(rest).length);
  }
  if (starts.size() <= 4) return std::string(starts.size(), '*');
  size_t hidden = starts.size() - 4;
  return std::string(hidden, '*') + token.substr(starts[hidden]);
}

}  // namespace

Profile DefaultProfile(const Timestamp& start_time) {
  Profile profile;
  profile.Name = "Chief";
  profile.BaseCurrency = kDefaultBaseCurrency.code;
  profile.LastCheckedTime = start_time;
  return profile;
}

json::Record Profile::Fields() {
  return json::Record{"Profile",
                      {{"name", &Name},
                       {"token", &Token},
                       {"baseCurrency", &BaseCurrency},
                       {"fileUrl", &FileUrl},
                       {"lastCheckedTime", &LastCheckedTime},
                       {"lastCheckedAmount", &LastCheckedAmount}}};
}

json::Record Profile::Fields() const {
  // The writer only reads through the bound pointers.
  return const_cast<Profile*>(this)->Fields();
}

Error Profile::GetFromJsonFile(const DataFiles& files) {
  std::string text;
  if (Error error = ProfileFileAt(files, FileUrl)
                        .ReadOrCreate(&text, [&files] { return MakeDataDirectory(files); });
      !error.ok()) {
    return error;
  }
  return Decode(text, Fields());
}

Error Profile::PeekFromJsonFile(const DataFiles& files) {
  std::string path;
  if (Error error = files.GetFileUrl("profile", &path); !error.ok()) return error;
  std::string text;
  if (Error error = ProfileFileAt(files, path).Read(&text); !error.ok()) return error;
  return Decode(text, Fields());
}

Error Profile::RestoreFileUrl(const DataFiles& files) {
  std::string path;
  if (Error error = files.GetFileUrl("profile", &path); !error.ok()) return error;
  return ChangeAndSave(files, [&](Profile* profile) { profile->FileUrl = path; });
}

Error Profile::SetTokenAndSave(const DataFiles& files, const std::string& token) {
  return ChangeAndSave(files, [&](Profile* profile) { profile->Token = token; });
}

Error Profile::SetNameAndSave(const DataFiles& files, const std::string& name) {
  if (name.empty()) return Error::Failure("name cannot be empty");
  return ChangeAndSave(files, [&](Profile* profile) { profile->Name = name; });
}

Error Profile::SetCurrencyAndSave(const DataFiles& files, const std::string& currency) {
  const std::string code = ToUpper(currency);
  if (FindBaseCurrency(code) == nullptr) {
    return Error::Failure("base currency must be " + ListedBaseCurrencies() + ", not " +
                          Abridged(code));
  }
  return ChangeAndSave(files, [&](Profile* profile) {
    // A total is in the currency it was taken in, and the next report must
    // not compare it with one in another. The file is judged by its own
    // currency, which another run may have changed since this one loaded it.
    if (profile->BaseCurrency == code) return;
    profile->BaseCurrency = code;
    profile->LastCheckedAmount = 0;
  });
}

Error Profile::SetLastCheckedAndSave(const DataFiles& files, const Timestamp& time, double amount) {
  return ChangeAndSave(files, [&](Profile* profile) {
    profile->LastCheckedTime = time;
    profile->LastCheckedAmount = amount;
  });
}

Error Profile::Reset(const DataFiles& files, const Profile& replacement) const {
  std::string text;
  if (Error error = json::Write(replacement.Fields(), &text); !error.ok()) return error;
  return ProfileFileAt(files, FileUrl).Replace(text);
}

Error Profile::ChangeAndSave(const DataFiles& files, const std::function<void(Profile*)>& change) {
  change(this);
  return ProfileFileAt(files, FileUrl)
      .ChangeAndSave(DataFile::Missing::kFails, [&](std::string* text) {
        // Read as start-up reads it, so that members the file lacks come
        // out the same as in the record the run began with.
        Profile on_disk;
        on_disk.FileUrl = FileUrl;
        if (Error error = Decode(*text, on_disk.Fields()); !error.ok()) return error;
        change(&on_disk);
        return json::Write(on_disk.Fields(), text);
      });
}

std::string Profile::String() const {
  return "Name: " + Name + "\nToken: " + MaskToken(Token) + "\nBase Currency: " + BaseCurrency;
}

std::string Profile::GetFiatSymbol() const {
  const FiatCurrency* currency = FindBaseCurrency(BaseCurrency);
  return std::string(currency != nullptr ? currency->sign : kDefaultBaseCurrency.sign);
}

}  // namespace vy::store
