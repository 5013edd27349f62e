#include "prices/curl_library.h"

#include <dlfcn.h>

#include <string>

namespace vy::prices {
namespace {

// The name under which the system's loader finds libcurl's current
// interface: its soname on Linux and the BSDs that keep curl's numbering.
#if defined(__APPLE__)
constexpr char kLibraryName[] = "libcurl.4.dylib";
#elif defined(__OpenBSD__)
constexpr char kLibraryName[] = "libcurl.so";
#else
constexpr char kLibraryName[] = "libcurl.so.4";
#endif

struct LoadResult {
  CurlLibrary library{};
  std::string failure;  // empty when the library is usable
};

// Resolves one symbol into `*entry`; false (with the reason) when missing.
template <typename Function>
bool Resolve(void* handle, const char* name, Function* entry, std::string* failure) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    *failure = std::string("cannot use ") + kLibraryName + ": " + name + " is missing";
    return false;
  }
  *entry = reinterpret_cast<Function>(symbol);
  return true;
}

LoadResult Load() {
  LoadResult result;
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    result.failure = std::string("cannot load ") + kLibraryName + ": " +
                     (reason != nullptr ? reason : "unknown reason");
    return result;
  }
  CurlLibrary& library = result.library;
  CURLcode (*global_init)(long) = nullptr;
  std::string& failure = result.failure;
  if (!Resolve(handle, "curl_global_init", &global_init, &failure) ||
      !Resolve(handle, "curl_easy_setopt", &library.easy_setopt, &failure) ||
      !Resolve(handle, "curl_easy_getinfo", &library.easy_getinfo, &failure) ||
      !Resolve(handle, "curl_easy_init", &library.easy_init, &failure) ||
      !Resolve(handle, "curl_easy_cleanup", &library.easy_cleanup, &failure) ||
      !Resolve(handle, "curl_easy_strerror", &library.easy_strerror, &failure) ||
      !Resolve(handle, "curl_multi_init", &library.multi_init, &failure) ||
      !Resolve(handle, "curl_multi_setopt", &library.multi_setopt, &failure) ||
      !Resolve(handle, "curl_multi_add_handle", &library.multi_add_handle, &failure) ||
      !Resolve(handle, "curl_multi_remove_handle", &library.multi_remove_handle, &failure) ||
      !Resolve(handle, "curl_multi_perform", &library.multi_perform, &failure) ||
      !Resolve(handle, "curl_multi_poll", &library.multi_poll, &failure) ||
      !Resolve(handle, "curl_multi_info_read", &library.multi_info_read, &failure) ||
      !Resolve(handle, "curl_multi_cleanup", &library.multi_cleanup, &failure) ||
      !Resolve(handle, "curl_multi_strerror", &library.multi_strerror, &failure)) {
    return result;
  }
  // Initialised exactly once and never cleaned up: other threads may still
  // hold handles when the process ends.
  if (CURLcode code = global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    result.failure =
        std::string("cannot initialise ") + kLibraryName + ": " + library.easy_strerror(code);
    return result;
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

}  // namespace vy::prices
