#include "store/profile.h"

#include <string>
#include <vector>

#include "base/upper_case.h"
#include "base/utf8.h"
#include "json/reader.h"
#include "json/writer.h"
#include "platform/clock.h"
#include "store/fiat_currency.h"

namespace vy::store {
namespace {

constexpr unsigned kProfileMode = 0600;
constexpr unsigned kDataDirectoryMode = 0755;

Profile MakeDefaultProfile() {
  Profile profile;
  profile.Name = "Chief";
  profile.BaseCurrency = kDefaultBaseCurrency.code;
  profile.LastCheckedTime = platform::Now();
  return profile;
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

Error WriteProfile(const DataFiles& files, const platform::DirectoryLock& lock,
                   const std::string& path, const Profile& profile) {
  std::string text;
  if (Error error = json::Write(profile.Fields(), &text); !error.ok()) return error;
  return platform::ReplaceFile(files.file_system(), lock, path, text, kProfileMode);
}

Error Decode(const std::string& text, json::Record fields) {
  if (Error error = json::Read(text, fields); !error.ok()) return Error::Corruption(error.text());
  return Error();
}

// The exact text a first run writes; it is not what a save would write.
constexpr char kFirstRunProfileText[] =
    "{\n\t\t\t\"name\": \"Chief\",\n\t\t\t\"token\": \"\",\n\t\t\t\"baseCurrency\": \"GBP\"\n\t\t}";

}  // namespace

const Profile DefaultProfile = MakeDefaultProfile();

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
  platform::FileSystem* file_system = files.file_system();
  std::string text;
  if (Error error = file_system->ReadWholeFile(FileUrl, &text); !error.ok()) {
    // Only a file that is not there is created: one that exists but cannot
    // be read may still hold the user's data.
    if (!error.IsNotFound()) return error;
    bool created = false;
    if (Error error =
            file_system->CreateDirectoryIfMissing(files.directory(), kDataDirectoryMode, &created);
        !error.ok()) {
      return error;
    }
    if (created) {
      // Left unsynced, a power cut could take the new directory, and with
      // it the first-run text, which holds nothing of the user's: the next
      // start writes it again.
      (void)file_system->SyncDirectory(files.home(), files.directory());
    }
    const auto lock = file_system->LockDirectory(platform::DirectoryOf(FileUrl));
    // Another first run may have written the file, and even saved over it,
    // while this one waited for the lock.
    if (Error read = file_system->ReadWholeFile(FileUrl, &text); !read.ok()) {
      if (!read.IsNotFound()) return read;
      if (Error written = platform::ReplaceFile(file_system, *lock, FileUrl, kFirstRunProfileText,
                                                kProfileMode);
          !written.ok()) {
        return written;
      }
      if (Error reread = file_system->ReadWholeFile(FileUrl, &text); !reread.ok()) return reread;
    }
  }
  return Decode(text, Fields());
}

Error Profile::PeekFromJsonFile(const DataFiles& files) {
  std::string text;
  if (Error error = files.file_system()->ReadWholeFile(files.ProfilePath(), &text); !error.ok()) {
    return error;
  }
  return Decode(text, Fields());
}

Error Profile::RestoreFileUrl(const DataFiles& files) {
  const std::string path = files.ProfilePath();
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
    return Error::Failure("base currency must be " + ListedBaseCurrencies() + ", not " + code);
  }
  return ChangeAndSave(files, [&](Profile* profile) { profile->BaseCurrency = code; });
}

Error Profile::SetLastCheckedAndSave(const DataFiles& files, double amount) {
  return SaveLastChecked(files, platform::Now(), amount);
}

Error Profile::SaveLastChecked(const DataFiles& files, const Timestamp& time, double amount) {
  return ChangeAndSave(files, [&](Profile* profile) {
    profile->LastCheckedTime = time;
    profile->LastCheckedAmount = amount;
  });
}

Error Profile::Reset(const DataFiles& files, const Profile& replacement) const {
  const auto lock = files.file_system()->LockDirectory(platform::DirectoryOf(FileUrl));
  return WriteProfile(files, *lock, FileUrl, replacement);
}

Error Profile::ChangeAndSave(const DataFiles& files, const std::function<void(Profile*)>& change) {
  change(this);
  const auto lock = files.file_system()->LockDirectory(platform::DirectoryOf(FileUrl));
  std::string text;
  if (Error error = files.file_system()->ReadWholeFile(FileUrl, &text); !error.ok()) return error;
  // Read as start-up reads it, so that members the file lacks come out the
  // same as in the record the run began with.
  Profile on_disk;
  on_disk.FileUrl = FileUrl;
  if (Error error = Decode(text, on_disk.Fields()); !error.ok()) return error;
  change(&on_disk);
  return WriteProfile(files, *lock, FileUrl, on_disk);
}

std::string Profile::String() const {
  return "Name: " + Name + "\nToken: " + MaskToken(Token) + "\nBase Currency: " + BaseCurrency;
}

std::string Profile::GetFiatSymbol() const {
  const FiatCurrency* currency = FindBaseCurrency(BaseCurrency);
  return std::string(currency != nullptr ? currency->sign : kDefaultBaseCurrency.sign);
}

}  // namespace vy::store
