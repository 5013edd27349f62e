#ifndef VY_PRICES_ANSWER_RECORDS_H_
#define VY_PRICES_ANSWER_RECORDS_H_

#include <array>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/timestamp.h"
#include "json/record.h"
#include "prices/price_source.h"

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

// The exchange-rate answer's record for a base currency: its "data" holds
// the rate under the member named by `code`, and `name` names it in the
// JSON reader's errors.
struct ExchangeRateRecord {
  std::string_view code;
  std::string_view name;
};

// The base currencies the exchange-rate service is asked about, in the
// order in which a refusal of any other names them.
inline constexpr std::array<ExchangeRateRecord, 3> kExchangeRateRecords = {{
    {"GBP", "ExchangeRateGBP"},
    {"EUR", "ExchangeRateEUR"},
    {"USD", "ExchangeRateUSD"},
}};

// The record for `code`, compared byte for byte; nullptr when there is none.
const ExchangeRateRecord* FindExchangeRateRecord(std::string_view code);

// Decodes an exchange-rate answer through `record` and sets `*value` to
// the rate's `Value` as decoding left it; the record starts from `*value`,
// so a caller can tell a missing rate by a starting value no JSON number
// gives. Returns the JSON reader's error.
Error ReadExchangeRate(std::string_view body, const ExchangeRateRecord& record, double* value);

// `Rate` as the ticker service writes it: "currency" and "ask".
json::Record RateFields(Rate* rate);

}  // namespace vy::prices

#endif  // VY_PRICES_ANSWER_RECORDS_H_
