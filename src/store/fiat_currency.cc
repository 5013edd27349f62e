/*
 * Scans the static table, so a returned pointer stays valid throughout the run.
 */
#include "store/fiat_currency.h"

namespace vy::store {

const FiatCurrency* FindBaseCurrency(std::string_view code) {
  for (const FiatCurrency& currency : kBaseCurrencies) {
    if (currency.code == code) return &currency;
  }
  return nullptr;
}

}  // namespace vy::store
