#include "store/wallet.h"

#include <sys/stat.h>

#include <string>

#include "json/reader.h"
#include "json/writer.h"
#include "store/data_file.h"
#include "store/file_url.h"

namespace vy::store {
namespace {

constexpr mode_t kWalletMode = 0644;

}  // namespace

const char kEmptyWalletText[] = "{}";

Error Wallet::GetFromJsonFile() {
  std::string path;
  if (Error error = GetFileUrl("wallet", &path); !error.ok()) return error;
  std::string text;
  bool missing = false;
  if (Error error = ReadWholeFile(path, &text, &missing); !error.ok()) {
    if (!missing) return error;
    // A failed write shows up as the failed read that follows, which names
    // the wallet path.
    (void)ReplaceFile(path, kEmptyWalletText, kWalletMode);
    holdings.clear();
    if (Error read = ReadWholeFile(path, &text); !read.ok()) return read;
  }
  return json::Read(text, &holdings);
}

Error Wallet::WriteTo(const std::string& path) const {
  std::string text;
  if (Error error = json::Write(holdings, &text); !error.ok()) return error;
  return ReplaceFile(path, text, kWalletMode);
}

Error Wallet::Reset() const {
  std::string path;
  if (Error error = GetFileUrl("wallet", &path); !error.ok()) return error;
  return ReplaceFile(path, kEmptyWalletText, kWalletMode);
}

}  // namespace vy::store
