#ifndef VY_PRICES_SERVICES_H_
#define VY_PRICES_SERVICES_H_

#include <string>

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

// The base addresses in use: the values above, unless the environment names
// another in the settings above (set and not empty), which lets tests put
// local doubles of the services in their place. Read afresh on every call.
// Thread-safe as long as nothing changes the environment meanwhile.
std::string FiatApiBaseUrl();
std::string TickerApiBaseUrl();

}  // namespace vy::prices

#endif  // VY_PRICES_SERVICES_H_
