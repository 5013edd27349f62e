/*
 * Moves the wallet between its file and `holdings`. Every method goes through WithWalletFile,
 * which looks up the path and builds a DataFile that lives for one callback. Text read from the
 * file passes through Decode into `holdings`; ChangeAndSave alone also sends it back through
 * json::Write. The first error ends the work and reaches the caller unchanged.
 */
#include "store/wallet.h"

#include <string>

#include "json/writer.h"
#include "store/data_file.h"

namespace vy::store {
namespace {

// The wallet file's text for an empty wallet.
constexpr char kEmptyWalletText[] = "{}";

constexpr DataFileKind kWalletFile = {
    .new_file_mode = 0644,
    .first_text = kEmptyWalletText,
};

// Hands `use` the wallet file of `files`, as GetFileUrl names it.
Error WithWalletFile(const DataFiles& files, const std::function<Error(const DataFile&)>& use) {
  std::string path;
  if (Error error = files.GetFileUrl("wallet", &path); !error.ok()) return error;
  return use(DataFile(files.file_system(), path, kWalletFile));
}

}  // namespace

Error Wallet::GetFromJsonFile(const DataFiles& files) {
  return WithWalletFile(files, [this](const DataFile& file) {
    std::string text;
    // A wallet that has no file is empty, whatever it held before.
    const auto empty = [this] {
      holdings.clear();
      return Error();
    };
    if (Error error = file.ReadOrCreate(&text, empty); !error.ok()) return error;
    return Decode(text, &holdings);
  });
}

Error Wallet::PeekFromJsonFile(const DataFiles& files) {
  return WithWalletFile(files, [this](const DataFile& file) {
    std::string text;
    if (Error error = file.Read(&text); !error.ok()) return error;
    return Decode(text, &holdings);
  });
}

Error Wallet::ChangeAndSave(const DataFiles& files,
                            const std::function<Error(json::NumberMap* holdings)>& change) {
  // Cleared before the path lookup, so that a failure ahead of the decoding also leaves no old
  // entry behind: a wallet holding {"OLD": 5} does not keep it when the lookup or the read fails.
  holdings.clear();
  return WithWalletFile(files, [&](const DataFile& file) {
    return file.ChangeAndSave(DataFile::Missing::kIsCreated, [&](std::string* text) {
      if (Error error = Decode(*text, &holdings); !error.ok()) return error;
      if (Error error = change(&holdings); !error.ok()) return error;
      // Encodes into the string that held the old text. An error returned from this callback keeps
      // DataFile from writing, so a failed encoding leaves the file as it was.
      return json::Write(holdings, text);
    });
  });
}

Error Wallet::Reset(const DataFiles& files) const {
  return WithWalletFile(files, [](const DataFile& file) { return file.Replace(kEmptyWalletText); });
}

}  // namespace vy::store
