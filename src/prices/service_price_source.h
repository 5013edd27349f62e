#ifndef VY_PRICES_SERVICE_PRICE_SOURCE_H_
#define VY_PRICES_SERVICE_PRICE_SOURCE_H_

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "https/client.h"
#include "prices/price_source.h"

namespace vy::prices {

// Prices from the two web services (see services.h for where they live),
// asked over one https::Client, so that the rate lookup and all ticker
// lookups of a report run at once on one event loop and share connections.
//
// A lookup never turns an unusable answer into a price or rate of 0: an
// answer that cannot be read or decoded, or that lacks the number asked
// for, fails the lookup.
//
// Not thread-safe: one thread makes the calls and receives the callbacks.
class ServicePriceSource : public PriceSource {
 public:
  // `write_output` takes the lines the fiat lookup shows the user (a failed
  // request is written there as well as returned); each ends in a line feed.
  explicit ServicePriceSource(std::function<void(std::string_view)> write_output);

  // Queues the lookups on the client that the rate lookup runs, so that
  // both services' connections are set up together. Prefetches nothing
  // when a code is shorter than three bytes, which GetRates refuses, or
  // when a base address setting is refused, which the rate lookup reports.
  void PrefetchRates(const std::vector<std::string>& currencies) override;

  // Refuses a base address setting that ReadBaseUrls refuses (either
  // service's), an empty token, and a base currency the service is not
  // asked about, before anything is sent.
  Error GetFiatExchangeRate(const std::string& token, const std::string& base_currency,
                            double* rate) override;

  // A code shorter than three bytes, or a ticker base address setting that
  // ReadBaseUrls refuses, fails the call before anything is sent.
  Error GetRates(const std::vector<std::string>& currencies,
                 const RateArrived& rate_arrived) override;

 private:
  // The outcome of one ticker lookup.
  struct TickerResult {
    std::string currency;  // as the caller gave it
    Error failure;
    Rate rate;
  };

  // Queues the lookup of `currency` from the ticker at `base_url`; its
  // outcome goes to TickerDone.
  void AskForRate(const std::string& base_url, const std::string& currency);
  void TickerDone(TickerResult result);

  https::Client client_;
  std::function<void(std::string_view)> write_output_;
  // Codes whose lookup is queued or under way.
  std::set<std::string> asked_;
  // Outcomes that came before GetRates, in the order they came.
  std::vector<TickerResult> held_;
  // While GetRates runs: the codes it wants, where their prices go, and
  // the first failure among them.
  std::set<std::string> wanted_;
  const RateArrived* rate_arrived_ = nullptr;
  Error first_failure_;
};

}  // namespace vy::prices

#endif  // VY_PRICES_SERVICE_PRICE_SOURCE_H_
