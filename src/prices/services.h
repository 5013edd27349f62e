#ifndef VY_PRICES_SERVICES_H_
#define VY_PRICES_SERVICES_H_

#include <string>

#include "base/error.h"

namespace vy::prices {

// Where the two price services live, all in one place.

// The fiat exchange-rate service's base address (scheme and host, no path).
extern const char kFiatApiBaseUrl[];
// Where a user signs up for the fiat exchange-rate service's access token.
extern const char kFiatApiSignUpUrl[];
// The crypto ticker service's base address (scheme and host, no path).
extern const char kTickerApiBaseUrl[];

// The environment variables that name other base addresses.
extern const char kFiatApiBaseUrlSetting[];    // VY_FIAT_API_BASE_URL
extern const char kTickerApiBaseUrlSetting[];  // VY_TICKER_API_BASE_URL

// The base address that `setting` gives, whose value is `value` (null when
// it is unset): `built_in` when it is unset or empty, or else `value`, which
// must be "https://host" or "https://host:port", the scheme in any letter
// case. Anything else fails, naming `setting` and showing `value` quoted
// with any user name and password masked: another scheme would send the
// token in clear text, and a path, query, fragment or password has no
// place where the lookups add their own. Thread-safe.
Error ChooseBaseUrl(const char* setting, const char* value, const char* built_in, std::string* url);

// The base addresses in use.
struct BaseUrls {
  std::string fiat;
  std::string ticker;
};

// Both base addresses, each chosen by ChooseBaseUrl from its setting, read
// afresh on every call, which lets tests put local doubles of the services
// in their place. Fails with the first setting refused. Thread-safe as long
// as nothing changes the environment meanwhile.
Error ReadBaseUrls(BaseUrls* urls);

}  // namespace vy::prices

#endif  // VY_PRICES_SERVICES_H_
