/*
 * Fetches one exchange rate and a set of ticker prices over a single shared HTTPS client, and
 * turns each answer into a value or an error. Ticker requests may be queued early; they first move
 * when the exchange-rate lookup runs the client, and what arrives then is held until GetRates
 * hands it out. TickerDone receives every ticker result and tells the two phases apart by whether
 * rate_arrived_ is set. The sets asked_ and wanted_, keyed by the caller's spelling of a code,
 * keep a request under way from being repeated and unwanted results from being reported.
 */
#include "prices/service_price_source.h"

#include <cmath>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "base/choice_list.h"
#include "base/quote.h"
#include "base/upper_case.h"
#include "https/address_text.h"
#include "json/reader.h"
#include "prices/answer_records.h"
#include "prices/services.h"

namespace vy::prices {
namespace {

// No JSON number decodes to NaN, so a rate or price still NaN after
// decoding was never in the answer.
constexpr double kNotAnswered = std::numeric_limits<double>::quiet_NaN();

Error StatusFailure(long status_code) {
  return Error::Failure("API returned status code " + std::to_string(status_code));
}

// The price in a ticker answer, or why there is none to use.
Error ReadTickerAnswer(const Error& failure, const https::Answer& answer, Rate* rate) {
  // The order decides which failure is told: a 404 whose body also broke off is reported by its
  // status, not by the break.
  if (!failure.ok()) return failure;
  if (answer.status_code != 200) return StatusFailure(answer.status_code);
  if (!answer.body_error.ok()) return answer.body_error;
  // Copied before decoding, which can overwrite Currency, so that the failure below names the code
  // asked for.
  const std::string code = rate->Currency;
  rate->Price = kNotAnswered;
  if (Error error = json::Read(answer.body, RateFields(rate)); !error.ok()) return error;
  if (std::isnan(rate->Price)) {
    return Error::Failure("the ticker answer holds no ask price for " + Abridged(code));
  }
  // The code the answer names is shown to the user as it came.
  rate->Currency = WithVisibleControls(rate->Currency);
  return Error();
}

}  // namespace

ServicePriceSource::ServicePriceSource(std::function<void(std::string_view)> write_output)
    : write_output_(std::move(write_output)) {}

void ServicePriceSource::PrefetchRates(const std::vector<std::string>& currencies) {
  for (const std::string& currency : currencies) {
    // One code that is too short cancels the whole prefetch without a word; GetRates makes the
    // same check and returns the error.
    if (currency.size() < 3) return;
  }
  // A refused setting is for the rate lookup to report.
  BaseUrls base_urls;
  if (!ReadBaseUrls(&base_urls).ok()) return;
  for (const std::string& currency : currencies) AskForRate(base_urls.ticker, currency);
}

Error ServicePriceSource::GetFiatExchangeRate(const std::string& token,
                                              const std::string& base_currency, double* rate) {
  *rate = 0;
  // Both settings are checked before anything is sent to either service.
  BaseUrls base_urls;
  if (Error error = ReadBaseUrls(&base_urls); !error.ok()) return error;
  if (token.empty()) return Error::Failure("please set your currency api token");
  const ExchangeRateRecord* record = FindExchangeRateRecord(base_currency);
  if (record == nullptr) {
    std::vector<std::string_view> codes;
    for (const ExchangeRateRecord& known : kExchangeRateRecords) codes.push_back(known.code);
    return Error::Failure("base currency must be " + ChoiceList(codes) + ", not " +
                          Abridged(base_currency));
  }
  const std::string code(record->code);

  const std::string address = base_urls.fiat +
                              "/v3/latest?base_currency=USD&apikey=" + https::PercentEncode(token) +
                              "&currencies=" + https::PercentEncode(code);
  Error failure;
  https::Answer answer;
  // The locals captured by reference outlive this callback: ticker answers that come first are
  // only held and do not end Run(), so it returns after this one has paused it.
  client_.Get(address, [&](const Error& request_failure, const https::Answer& arrived) {
    failure = request_failure;
    answer = arrived;
    // Prefetched prices still on their way carry on at GetRates.
    client_.Pause();
  });
  client_.Run();

  if (!failure.ok()) {
    // A request that failed outright is written out as well as returned; the failures after this
    // one are only returned.
    write_output_(failure.text() + "\n");
    return failure;
  }
  if (answer.status_code != 200) return StatusFailure(answer.status_code);
  if (!answer.body_error.ok()) return answer.body_error;
  // Decoded into a local, so that the caller's rate stays 0 on every failing path.
  double value = kNotAnswered;
  if (Error error = ReadExchangeRate(answer.body, *record, &value); !error.ok()) return error;
  if (std::isnan(value)) {
    return Error::Failure("the exchange-rate answer holds no rate for " + code);
  }
  *rate = value;
  return Error();
}

Error ServicePriceSource::GetRates(const std::vector<std::string>& currencies,
                                   const RateArrived& rate_arrived) {
  for (const std::string& currency : currencies) {
    if (currency.size() < 3) return Error::Failure("currency must be 3 characters long");
  }
  BaseUrls base_urls;
  if (Error error = ReadBaseUrls(&base_urls); !error.ok()) return error;
  wanted_ = std::set<std::string>(currencies.begin(), currencies.end());
  // Taken out before the loop, so that nothing held survives this call, even when a held failure
  // returns early.
  std::vector<TickerResult> held = std::move(held_);
  held_.clear();
  std::set<std::string> answered;
  for (TickerResult& result : held) {
    if (wanted_.count(result.currency) == 0) continue;
    if (!result.failure.ok()) return result.failure;
    answered.insert(result.currency);
    rate_arrived(result.currency, result.rate);
  }
  // With BTC held, ETH still under way and BTC, ETH and SOL wanted, only SOL is sent. A code
  // listed twice is sent once, since AskForRate records it in asked_.
  for (const std::string& currency : currencies) {
    if (answered.count(currency) == 0 && asked_.count(currency) == 0) {
      AskForRate(base_urls.ticker, currency);
    }
  }
  // From here TickerDone delivers instead of holding. The pointer is to the caller's function, so
  // it is cleared again before returning.
  rate_arrived_ = &rate_arrived;
  first_failure_ = Error();
  client_.Run();
  rate_arrived_ = nullptr;
  return first_failure_;
}

void ServicePriceSource::AskForRate(const std::string& base_url, const std::string& currency) {
  asked_.insert(currency);
  Rate rate;
  rate.Currency = ToUpper(currency);
  const std::string address =
      base_url + "/api/ticker/" + https::PercentEncode(rate.Currency) + "/USD";
  // For "btc" the address asks for BTC, while the result keeps "btc" to match asked_ and wanted_.
  // The lambda is mutable because decoding fills in its own copy of the rate.
  client_.Get(address,
              [this, currency, rate](const Error& failure, const https::Answer& answer) mutable {
                Error error = ReadTickerAnswer(failure, answer, &rate);
                TickerDone({currency, std::move(error), rate});
              });
}

void ServicePriceSource::TickerDone(TickerResult result) {
  asked_.erase(result.currency);
  if (rate_arrived_ == nullptr) {
    held_.push_back(std::move(result));
    return;
  }
  if (wanted_.count(result.currency) == 0) return;  // sold off while the rate was awaited
  if (!result.failure.ok()) {
    // Stored for GetRates to return once Stop() has made Run() give up the remaining requests.
    first_failure_ = std::move(result.failure);
    client_.Stop();
    return;
  }
  (*rate_arrived_)(result.currency, result.rate);
}

}  // namespace vy::prices
