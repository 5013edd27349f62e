#include "prices/services.h"

#include <cstdlib>

namespace vy::prices {
namespace {

std::string FromEnvironmentOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

const char kFiatApiBaseUrl[] = "https://api.currencyapi.com";
const char kFiatApiSignUpUrl[] = "https://app.currencyapi.com/register";
const char kTickerApiBaseUrl[] = "https://cex.io";

std::string FiatApiBaseUrl() { return FromEnvironmentOr("VY_FIAT_API_BASE_URL", kFiatApiBaseUrl); }

std::string TickerApiBaseUrl() {
  return FromEnvironmentOr("VY_TICKER_API_BASE_URL", kTickerApiBaseUrl);
}

}  // namespace vy::prices
