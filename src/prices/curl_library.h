#ifndef VY_PRICES_CURL_LIBRARY_H_
#define VY_PRICES_CURL_LIBRARY_H_

#include <curl/curl.h>

#include <string>

namespace vy::prices {

// The few entry points of the system's libcurl that the HTTPS client uses.
// The library is opened on first use, not linked, so that commands which
// never look up a price neither load it nor need it installed.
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
};

// Opens libcurl ("libcurl.so.4" on Linux) and initialises it, once per
// process; later calls return the same table. Returns null and sets
// `*failure` (when given) to why the library cannot be used. Thread-safe.
// The library stays loaded until the process ends.
const CurlLibrary* LoadCurlLibrary(std::string* failure);

}  // namespace vy::prices

#endif  // VY_PRICES_CURL_LIBRARY_H_
