#include "https/curl_library.h"

#include <string>

namespace vy::https {
namespace {

struct LoadResult {
  CurlLibrary library{};
  Error failure;
};

LoadResult Load() {
  LoadResult result;
  curl_library::GlobalInit global_init = nullptr;
  result.failure = curl_library::Find(&result.library, &global_init);
  if (!result.failure.ok()) return result;
  // Initialised exactly once and never cleaned up: other threads may still
  // hold handles when the process ends.
  if (CURLcode code = global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    result.failure = Error::Failure(std::string("cannot initialise ") + curl_library::Name() +
                                    ": " + result.library.easy_strerror(code));
  }
  return result;
}

}  // namespace

Error LoadCurlLibrary(const CurlLibrary** library) {
  static const LoadResult result = Load();
  if (result.failure.ok()) *library = &result.library;
  return result.failure;
}

}  // namespace vy::https
