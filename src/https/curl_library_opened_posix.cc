#include <dlfcn.h>

#include <string>

#include "https/curl_library.h"

namespace vy::https::curl_library {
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

// Resolves one symbol into `*entry`, or fails saying it is missing.
template <typename Function>
Error Resolve(void* handle, const char* name, Function* entry) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    return Error::Failure(std::string("cannot use ") + kLibraryName + ": " + name + " is missing");
  }
  *entry = reinterpret_cast<Function>(symbol);
  return Error();
}

}  // namespace

const char* Name() { return kLibraryName; }

Error Find(CurlLibrary* library, GlobalInit* global_init) {
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    return Error::Failure(std::string("cannot load ") + kLibraryName + ": " +
                          (reason != nullptr ? reason : "unknown reason"));
  }
  // The first symbol missing is the failure; the rest are not looked up.
  Error failure;
  const auto resolve = [&](const char* name, auto* entry) {
    if (failure.ok()) failure = Resolve(handle, name, entry);
  };
  resolve("curl_global_init", global_init);
  resolve("curl_easy_setopt", &library->easy_setopt);
  resolve("curl_easy_getinfo", &library->easy_getinfo);
  resolve("curl_easy_init", &library->easy_init);
  resolve("curl_easy_cleanup", &library->easy_cleanup);
  resolve("curl_easy_strerror", &library->easy_strerror);
  resolve("curl_multi_init", &library->multi_init);
  resolve("curl_multi_setopt", &library->multi_setopt);
  resolve("curl_multi_add_handle", &library->multi_add_handle);
  resolve("curl_multi_remove_handle", &library->multi_remove_handle);
  resolve("curl_multi_perform", &library->multi_perform);
  resolve("curl_multi_poll", &library->multi_poll);
  resolve("curl_multi_info_read", &library->multi_info_read);
  resolve("curl_multi_cleanup", &library->multi_cleanup);
  resolve("curl_multi_strerror", &library->multi_strerror);
  resolve("curl_version_info", &library->version_info);
  return failure;
}

}  // namespace vy::https::curl_library
