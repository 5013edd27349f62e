/*
 * Holds the addresses of the two price services and lets an environment variable replace either
 * base address at each call.
 */
#include "prices/services.h"

#include <cstdlib>

namespace vy::prices {
namespace {

std::string FromEnvironmentOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // The text is copied into the returned string at once, because a later change to the environment
  // may invalidate what getenv points to.
  return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

const char kFiatApiBaseUrl[] = "https://api.currencyapi.com";
const char kFiatApiSignUpUrl[] = "https://app.currencyapi.com/register";
const char kTickerApiBaseUrl[] = "https://cex.io";
const char kFiatApiBaseUrlSetting[] = "VY_FIAT_API_BASE_URL";
const char kTickerApiBaseUrlSetting[] = "VY_TICKER_API_BASE_URL";

std::string FiatApiBaseUrl() { return FromEnvironmentOr(kFiatApiBaseUrlSetting, kFiatApiBaseUrl); }

std::string TickerApiBaseUrl() {
  return FromEnvironmentOr(kTickerApiBaseUrlSetting, kTickerApiBaseUrl);
}

}  // namespace vy::prices
