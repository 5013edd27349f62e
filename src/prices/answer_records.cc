/*
 * Describes the price services' JSON answers as records that point at the fields to fill. A record
 * found by currency code goes to ReadExchangeRate, which decodes the body through it; RateFields
 * only builds a description and reads nothing.
 */
#include "prices/answer_records.h"

#include "json/reader.h"

namespace vy::prices {

const ExchangeRateRecord* FindExchangeRateRecord(std::string_view code) {
  for (const ExchangeRateRecord& record : kExchangeRateRecords) {
    if (record.code == code) return &record;
  }
  return nullptr;
}

Error ReadExchangeRate(std::string_view body, const ExchangeRateRecord& record, double* value) {
  // The record's names make the reader's texts point at the member at
  // fault, e.g. "ExchangeRateGBP.data.GBP.value".
  const std::string record_name(record.name);
  const std::string meta_name = record_name + ".meta";
  const std::string data_name = record_name + ".data";
  const std::string value_name = data_name + "." + std::string(record.code);
  ExchangeRateMeta meta;
  ExchangeRateValue rate;
  rate.Value = *value;
  const json::Record answer{
      record_name,
      {{"meta", json::Record{meta_name, {{"last_updated_at", &meta.LastUpdatedAt}}}},
       {"data", json::Record{data_name,
                             {{record.code,
                               json::Record{value_name,
                                            {{"code", &rate.Code}, {"value", &rate.Value}}}}}}}}};
  // The value is copied out even when this fails, so `*value` may have changed despite an error.
  Error error = json::Read(body, answer);
  *value = rate.Value;
  return error;
}

// The result holds pointers into `*rate`, which must outlive every read through it.
json::Record RateFields(Rate* rate) {
  return json::Record{"Rate", {{"currency", &rate->Currency}, {"ask", &rate->Price}}};
}

}  // namespace vy::prices
