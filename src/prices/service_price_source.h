#ifndef VY_PRICES_SERVICE_PRICE_SOURCE_H_
#define VY_PRICES_SERVICE_PRICE_SOURCE_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "prices/https_client.h"
#include "prices/price_source.h"

namespace vy::prices {

// Prices from the two web services (see services.h for where they live),
// asked over one HttpsClient, so that all ticker lookups of a report run at
// once on one event loop and share connections.
//
// The fiat rate is looked up with the token and base currency of the
// profile file as it is on disk now. A lookup never turns an unusable
// answer into a price or rate of 0: an answer that cannot be read or
// decoded, or that lacks the number asked for, fails the lookup.
//
// Not thread-safe: one thread makes the calls and receives the callbacks.
class ServicePriceSource : public PriceSource {
 public:
  // `write_output` takes the lines the fiat lookup shows the user (a failed
  // request is written there as well as returned); each ends in a line feed.
  ServicePriceSource();
  explicit ServicePriceSource(std::function<void(std::string_view)> write_output);

  Error GetFiatExchangeRate(double* rate) override;

  // A code shorter than three bytes fails the call before anything is sent.
  Error GetRates(const std::vector<std::string>& currencies,
                 const RateArrived& rate_arrived) override;

 private:
  HttpsClient client_;
  std::function<void(std::string_view)> write_output_;
};

}  // namespace vy::prices

#endif  // VY_PRICES_SERVICE_PRICE_SOURCE_H_
