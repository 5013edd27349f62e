#include "store/profile.h"

#include <string>
#include <vector>

#include "base/upper_case.h"
#include "base/utf8.h"
#include "json/reader.h"
#include "json/writer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "store/fiat_currency.h"
#include "store/file_url.h"

namespace vy::store {
namespace {

constexpr unsigned kProfileMode = 0600;
constexpr unsigned kDataDirectoryMode = 0755;

// "GBP, USD or EUR".
std::string ListedCurrencies() {
  std::string listed;
  for (std::size_t i = 0; i < kBaseCurrencies.size(); ++i) {
    if (i > 0) listed += i + 1 < kBaseCurrencies.size() ? ", " : " or ";
    listed += kBaseCurrencies[i].code;
  }
  return listed;
}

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

Error WriteProfile(const platform::DirectoryLock& lock, const std::string& path,
                   const Profile& profile) {
  std::string text;
  if (Error error = json::Write(profile.Fields(), &text); !error.ok()) return error;
  return platform::ReplaceFile(lock, path, text, kProfileMode);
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

Error Profile::GetFromJsonFile() {
  std::string data_directory;
  if (Error error = GetDataDirectory(&data_directory); !error.ok()) return error;
  std::string text;
  bool missing = false;
  if (Error error = platform::ReadWholeFile(FileUrl, &text, &missing); !error.ok()) {
    // Only a file that is not there is created: one that exists but cannot
    // be read may still hold the user's data.
    if (!missing) return error;
    if (Error created = platform::CreateDirectoryIfMissing(data_directory, kDataDirectoryMode);
        !created.ok()) {
      return created;
    }
    const platform::DirectoryLock lock(platform::DirectoryOf(FileUrl));
    // Another first run may have written the file, and even saved over it,
    // while this one waited for the lock.
    if (Error read = platform::ReadWholeFile(FileUrl, &text, &missing); !read.ok()) {
      if (!missing) return read;
      if (Error written = platform::ReplaceFile(lock, FileUrl, kFirstRunProfileText, kProfileMode);
          !written.ok()) {
        return written;
      }
      if (Error reread = platform::ReadWholeFile(FileUrl, &text); !reread.ok()) return reread;
    }
  }
  return json::Read(text, Fields());
}

Error Profile::RestoreFileUrl() {
  std::string path;
  if (Error error = GetFileUrl("profile", &path); !error.ok()) return error;
  return ChangeAndSave([&](Profile* profile) { profile->FileUrl = path; });
}

Error Profile::SetTokenAndSave(const std::string& token) {
  return ChangeAndSave([&](Profile* profile) { profile->Token = token; });
}

Error Profile::SetNameAndSave(const std::string& name) {
  if (name.empty()) return Error::Failure("name cannot be empty");
  return ChangeAndSave([&](Profile* profile) { profile->Name = name; });
}

Error Profile::SetCurrencyAndSave(const std::string& currency) {
  const std::string code = ToUpper(currency);
  if (FindBaseCurrency(code) == nullptr) {
    return Error::Failure("base currency must be " + ListedCurrencies() + ", not " + code);
  }
  return ChangeAndSave([&](Profile* profile) { profile->BaseCurrency = code; });
}

Error Profile::SetLastCheckedAndSave(double amount) {
  return SaveLastChecked(platform::Now(), amount);
}

Error Profile::SaveLastChecked(const Timestamp& time, double amount) {
  return ChangeAndSave([&](Profile* profile) {
    profile->LastCheckedTime = time;
    profile->LastCheckedAmount = amount;
  });
}

Error Profile::Reset(const Profile& replacement) const {
  const platform::DirectoryLock lock(platform::DirectoryOf(FileUrl));
  return WriteProfile(lock, FileUrl, replacement);
}

Error Profile::ChangeAndSave(const std::function<void(Profile*)>& change) {
  change(this);
  const platform::DirectoryLock lock(platform::DirectoryOf(FileUrl));
  std::string text;
  if (Error error = platform::ReadWholeFile(FileUrl, &text); !error.ok()) return error;
  // Read as start-up reads it, so that members the file lacks come out the
  // same as in the record the run began with.
  Profile on_disk;
  on_disk.FileUrl = FileUrl;
  if (Error error = json::Read(text, on_disk.Fields()); !error.ok()) return error;
  change(&on_disk);
  return WriteProfile(lock, FileUrl, on_disk);
}

std::string Profile::String() const {
  return "Name: " + Name + "\nToken: " + MaskToken(Token) + "\nBase Currency: " + BaseCurrency;
}

std::string Profile::GetFiatSymbol() const {
  const FiatCurrency* currency = FindBaseCurrency(BaseCurrency);
  return std::string(currency != nullptr ? currency->sign : kDefaultBaseCurrency.sign);
}

}  // namespace vy::store
