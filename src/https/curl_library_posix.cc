#include "https/curl_library.h"

#include <string>

namespace vy::https {
namespace {

struct LoadResult {
  CurlLibrary library{};
  std::string failure;  // empty when the library is usable
};

LoadResult Load() {
  LoadResult result;
  curl_library::GlobalInit global_init = nullptr;
  result.failure = curl_library::Find(&result.library, &global_init);
  if (!result.failure.empty()) return result;
  // Initialised exactly once and never cleaned up: other threads may still
  // hold handles when the process ends.
  if (CURLcode code = global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    result.failure = std::string("cannot initialise ") + curl_library::Name() + ": " +
                     result.library.easy_strerror(code);
  }
  return result;
}

}  // namespace

const CurlLibrary* LoadCurlLibrary(std::string* failure) {
  static const LoadResult result = Load();
  if (!result.failure.empty()) {
    if (failure != nullptr) *failure = result.failure;
    return nullptr;
  }
  return &result.library;
}

}  // namespace vy::https
