#include "prices/answer_records.h"

#include "json/reader.h"

namespace vy::prices {
namespace {

// The record names make the reader's texts point at the member at fault,
// e.g. "ExchangeRateGBP.data.GBP.value".
struct ExchangeRateNames {
  std::string_view record;
  std::string_view meta;
  std::string_view data;
  std::string_view value;
  std::string_view code;  // the member under "data"
};

json::Record ExchangeRateFields(const ExchangeRateNames& names, ExchangeRateMeta* meta,
                                ExchangeRateValue* value) {
  return json::Record{
      names.record,
      {{"meta", json::Record{names.meta, {{"last_updated_at", &meta->LastUpdatedAt}}}},
       {"data",
        json::Record{
            names.data,
            {{names.code,
              json::Record{names.value, {{"code", &value->Code}, {"value", &value->Value}}}}}}}}};
}

}  // namespace

json::Record ExchangeRateGBP::Fields() {
  return ExchangeRateFields({"ExchangeRateGBP", "ExchangeRateGBP.meta", "ExchangeRateGBP.data",
                             "ExchangeRateGBP.data.GBP", "GBP"},
                            &Meta, &Data.Gbp);
}

json::Record ExchangeRateEUR::Fields() {
  return ExchangeRateFields({"ExchangeRateEUR", "ExchangeRateEUR.meta", "ExchangeRateEUR.data",
                             "ExchangeRateEUR.data.EUR", "EUR"},
                            &Meta, &Data.Eur);
}

json::Record ExchangeRateUSD::Fields() {
  return ExchangeRateFields({"ExchangeRateUSD", "ExchangeRateUSD.meta", "ExchangeRateUSD.data",
                             "ExchangeRateUSD.data.USD", "USD"},
                            &Meta, &Data.Usd);
}

Error ReadExchangeRate(std::string_view body, const std::string& base_currency, double* value) {
  if (base_currency == "GBP") {
    ExchangeRateGBP record;
    record.Data.Gbp.Value = *value;
    Error error = json::Read(body, record.Fields());
    *value = record.Data.Gbp.Value;
    return error;
  }
  if (base_currency == "EUR") {
    ExchangeRateEUR record;
    record.Data.Eur.Value = *value;
    Error error = json::Read(body, record.Fields());
    *value = record.Data.Eur.Value;
    return error;
  }
  ExchangeRateUSD record;
  record.Data.Usd.Value = *value;
  Error error = json::Read(body, record.Fields());
  *value = record.Data.Usd.Value;
  return error;
}

json::Record RateFields(Rate* rate) {
  return json::Record{"Rate", {{"currency", &rate->Currency}, {"ask", &rate->Price}}};
}

}  // namespace vy::prices
