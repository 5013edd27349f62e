#include "store/fiat_currency.h"

#include <vector>

#include "base/choice_list.h"

namespace vy::store {

const FiatCurrency* FindBaseCurrency(std::string_view code) {
  for (const FiatCurrency& currency : kBaseCurrencies) {
    if (currency.code == code) return &currency;
  }
  return nullptr;
}

std::string ListedBaseCurrencies() {
  std::vector<std::string_view> codes;
  for (const FiatCurrency& currency : kBaseCurrencies) codes.push_back(currency.code);
  return ChoiceList(codes);
}

}  // namespace vy::store
