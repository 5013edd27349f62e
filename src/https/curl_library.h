#ifndef VY_HTTPS_CURL_LIBRARY_H_
#define VY_HTTPS_CURL_LIBRARY_H_

#include <curl/curl.h>

#include "base/error.h"

namespace vy::https {

// The few entry points of libcurl that the HTTPS client uses. A build
// comes by them one of two ways, picked by the build: the system's libcurl,
// opened on first use rather than linked, so that commands which never
// look up a price neither load it nor need it installed
// (curl_library_opened_posix.cc); or a libcurl linked into vy itself with
// the rest of its HTTPS stack, for a vy that needs nothing of the system's
// (curl_library_linked_posix.cc).
struct CurlLibrary {
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  CURLM* (*multi_init)();
  CURLMcode (*multi_setopt)(CURLM*, CURLMoption, ...);
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd*, unsigned int, int, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
  CURLMcode (*multi_cleanup)(CURLM*);
  const char* (*multi_strerror)(CURLMcode);
  curl_version_info_data* (*version_info)(CURLversion);
};

// Comes by libcurl and initialises it, once per process, and points
// `*library` at its table; later calls give the same table, or the same
// failure, which says why the library cannot be used. Thread-safe. The
// library stays until the process ends.
Error LoadCurlLibrary(const CurlLibrary** library);

// What each way provides to LoadCurlLibrary (curl_library_posix.cc).
namespace curl_library {

using GlobalInit = CURLcode (*)(long);

// The name the library goes by in failure texts ("libcurl.so.4").
const char* Name();
// Fills in `*library` and `*global_init`, or fails with why it cannot.
Error Find(CurlLibrary* library, GlobalInit* global_init);

}  // namespace curl_library

}  // namespace vy::https

#endif  // VY_HTTPS_CURL_LIBRARY_H_
