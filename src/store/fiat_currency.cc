#include "store/fiat_currency.h"

#include <algorithm>
#include <vector>

namespace vy::store {
namespace {

// "A, B or C".
std::string Listed(const std::vector<std::string_view>& codes) {
  std::string listed;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) listed += i + 1 < codes.size() ? ", " : " or ";
    listed += codes[i];
  }
  return listed;
}

}  // namespace

const FiatCurrency* FindBaseCurrency(std::string_view code) {
  for (const FiatCurrency& currency : kBaseCurrencies) {
    if (currency.code == code) return &currency;
  }
  return nullptr;
}

std::string ListedBaseCurrencies() {
  std::vector<std::string_view> codes;
  for (const FiatCurrency& currency : kBaseCurrencies) codes.push_back(currency.code);
  return Listed(codes);
}

std::string ListedBaseCurrenciesDefaultFirst() {
  std::vector<std::string_view> others;
  for (const FiatCurrency& currency : kBaseCurrencies) {
    if (currency.code != kDefaultBaseCurrency.code) others.push_back(currency.code);
  }
  std::sort(others.begin(), others.end());
  others.insert(others.begin(), kDefaultBaseCurrency.code);
  return Listed(others);
}

}  // namespace vy::store
