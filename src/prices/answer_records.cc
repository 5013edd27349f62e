/*
 * Describes the services' answers to the JSON reader as records that pair member names with
 * pointers to the variables to fill.
 */
#include "prices/answer_records.h"

#include "json/reader.h"

namespace vy::prices {

Error ReadExchangeRate(std::string_view body, const store::FiatCurrency& base_currency,
                       double* value) {
  // The record's names make the reader's texts point at the member at
  // fault, e.g. "ExchangeRateGBP.data.GBP.value".
  const std::string record_name(base_currency.exchange_rate_record);
  const std::string meta_name = record_name + ".meta";
  const std::string data_name = record_name + ".data";
  const std::string value_name = data_name + "." + std::string(base_currency.code);
  ExchangeRateMeta meta;
  ExchangeRateValue rate;
  rate.Value = *value;
  const json::Record record{
      record_name,
      {{"meta", json::Record{meta_name, {{"last_updated_at", &meta.LastUpdatedAt}}}},
       {"data", json::Record{data_name,
                             {{base_currency.code,
                               json::Record{value_name,
                                            {{"code", &rate.Code}, {"value", &rate.Value}}}}}}}}};
  // The value is copied back even when reading failed, so the returned error has to be looked at
  // as well as `*value`.
  Error error = json::Read(body, record);
  *value = rate.Value;
  return error;
}

// Reads nothing itself: the record points into `*rate`, which must be non-null and outlive any
// decoding through it.
json::Record RateFields(Rate* rate) {
  return json::Record{"Rate", {{"currency", &rate->Currency}, {"ask", &rate->Price}}};
}

}  // namespace vy::prices
