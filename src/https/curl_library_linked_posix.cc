#include <string>

#include "https/curl_library.h"

namespace vy::https::curl_library {

const char* Name() { return "libcurl"; }

Error Find(CurlLibrary* library, GlobalInit* global_init) {
  *global_init = curl_global_init;
  *library = CurlLibrary{
      .easy_setopt = curl_easy_setopt,
      .easy_getinfo = curl_easy_getinfo,
      .easy_init = curl_easy_init,
      .easy_cleanup = curl_easy_cleanup,
      .easy_strerror = curl_easy_strerror,
      .multi_init = curl_multi_init,
      .multi_setopt = curl_multi_setopt,
      .multi_add_handle = curl_multi_add_handle,
      .multi_remove_handle = curl_multi_remove_handle,
      .multi_perform = curl_multi_perform,
      .multi_poll = curl_multi_poll,
      .multi_info_read = curl_multi_info_read,
      .multi_cleanup = curl_multi_cleanup,
      .multi_strerror = curl_multi_strerror,
      .version_info = curl_version_info,
  };
  return Error();
}

}  // namespace vy::https::curl_library
