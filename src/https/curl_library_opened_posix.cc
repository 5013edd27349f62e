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

}  // namespace

const char* Name() { return kLibraryName; }

std::string Find(CurlLibrary* library, GlobalInit* global_init) {
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    return std::string("cannot load ") + kLibraryName + ": " +
           (reason != nullptr ? reason : "unknown reason");
  }
  std::string failure;
  if (Resolve(handle, "curl_global_init", global_init, &failure) &&
      Resolve(handle, "curl_easy_setopt", &library->easy_setopt, &failure) &&
      Resolve(handle, "curl_easy_getinfo", &library->easy_getinfo, &failure) &&
      Resolve(handle, "curl_easy_init", &library->easy_init, &failure) &&
      Resolve(handle, "curl_easy_cleanup", &library->easy_cleanup, &failure) &&
      Resolve(handle, "curl_easy_strerror", &library->easy_strerror, &failure) &&
      Resolve(handle, "curl_multi_init", &library->multi_init, &failure) &&
      Resolve(handle, "curl_multi_setopt", &library->multi_setopt, &failure) &&
      Resolve(handle, "curl_multi_add_handle", &library->multi_add_handle, &failure) &&
      Resolve(handle, "curl_multi_remove_handle", &library->multi_remove_handle, &failure) &&
      Resolve(handle, "curl_multi_perform", &library->multi_perform, &failure) &&
      Resolve(handle, "curl_multi_poll", &library->multi_poll, &failure) &&
      Resolve(handle, "curl_multi_info_read", &library->multi_info_read, &failure) &&
      Resolve(handle, "curl_multi_cleanup", &library->multi_cleanup, &failure) &&
      Resolve(handle, "curl_multi_strerror", &library->multi_strerror, &failure) &&
      Resolve(handle, "curl_version_info", &library->version_info, &failure)) {
    return "";
  }
  return failure;
}

}  // namespace vy::https::curl_library
