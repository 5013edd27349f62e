#ifndef VY_PRICES_ANSWER_RECORDS_H_
#define VY_PRICES_ANSWER_RECORDS_H_

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/timestamp.h"
#include "json/record.h"
#include "prices/price_source.h"
#include "store/fiat_currency.h"

namespace vy::prices {

// The answer records of the two price services, as the JSON reader sees
// them. Plain data; each lookup decodes into records of its own.

// "meta" of an exchange-rate answer; read, never used.
struct ExchangeRateMeta {
  Timestamp LastUpdatedAt;  // "last_updated_at"
};

// The member named by the base currency under "data".
struct ExchangeRateValue {
  std::string Code;  // "code"; read, never used
  double Value = 0;  // "value": units of the base currency per US dollar
};

// Decodes an exchange-rate answer through the record for `base_currency`,
// whose "data" holds the member named by its code, and sets `*value` to
// that member's `Value` as decoding left it; the record starts from
// `*value`, so a caller can tell a missing rate by a starting value no
// JSON number gives. Returns the JSON reader's error.
Error ReadExchangeRate(std::string_view body, const store::FiatCurrency& base_currency,
                       double* value);

// `Rate` as the ticker service writes it: "currency" and "ask".
json::Record RateFields(Rate* rate);

}  // namespace vy::prices

#endif  // VY_PRICES_ANSWER_RECORDS_H_
