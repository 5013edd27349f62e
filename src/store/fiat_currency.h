#ifndef VY_STORE_FIAT_CURRENCY_H_
#define VY_STORE_FIAT_CURRENCY_H_

#include <array>
#include <string>
#include <string_view>

namespace vy::store {

// A fiat currency in which the holdings can be valued.
struct FiatCurrency {
  std::string_view code;  // as a profile's base currency holds it
  std::string_view sign;  // printed before an amount
};

// Every base currency, in the order in which the setter's refusal names
// them and the shell completions offer them.
inline constexpr std::array<FiatCurrency, 3> kBaseCurrencies = {{
    {"GBP", "£"},
    {"USD", "$"},
    {"EUR", "€"},
}};

// A new profile's base currency, and the one whose sign stands for a code
// that is none of the above.
inline constexpr const FiatCurrency& kDefaultBaseCurrency = kBaseCurrencies[0];

// The base currency whose code is `code`, compared byte for byte, so "gbp"
// is none; nullptr when there is none.
const FiatCurrency* FindBaseCurrency(std::string_view code);

// Every base currency's code, for a refusal: "GBP, USD or EUR", in the
// table's order.
std::string ListedBaseCurrencies();

}  // namespace vy::store

#endif  // VY_STORE_FIAT_CURRENCY_H_
