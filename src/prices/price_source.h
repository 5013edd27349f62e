#ifndef VY_PRICES_PRICE_SOURCE_H_
#define VY_PRICES_PRICE_SOURCE_H_

#include <functional>
#include <string>
#include <vector>

#include "base/error.h"

namespace vy::prices {

// The ticker service's answer for one coin: the code it was asked for
// (upper-cased) unless the answer names another, and the ask price of one
// coin in US dollars.
struct Rate {
  std::string Currency;
  double Price = 0;
};

// Called as each coin's price arrives, with the code as the caller gave it.
using RateArrived = std::function<void(const std::string& currency, const Rate& rate)>;

// Where the portfolio report gets its prices. The real one asks the two web
// services over HTTPS; tests use fakes.
class PriceSource {
 public:
  virtual ~PriceSource() = default;

  // Starts looking up `currencies` ahead of GetRates, so that their answers
  // are on their way while the exchange rate is. What arrives before
  // GetRates asks for it is held there, unseen until then.
  virtual void PrefetchRates(const std::vector<std::string>& currencies) = 0;

  // Units of `base_currency` that one US dollar buys, asked for with the
  // exchange-rate service's access `token`.
  virtual Error GetFiatExchangeRate(const std::string& token, const std::string& base_currency,
                                    double* rate) = 0;

  // Looks up every code at once. `rate_arrived` runs on the calling thread,
  // once per code, in the order the answers arrive. The first lookup that
  // fails ends the call with its error; no further `rate_arrived` follows.
  // Answers and failures held from PrefetchRates count first, in the order
  // they came, as though they came now; those of codes not asked for here
  // are dropped, and only codes not prefetched are asked for anew.
  virtual Error GetRates(const std::vector<std::string>& currencies,
                         const RateArrived& rate_arrived) = 0;
};

}  // namespace vy::prices

#endif  // VY_PRICES_PRICE_SOURCE_H_
