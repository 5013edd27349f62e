#ifndef VY_COMMANDS_BUY_SELL_H_
#define VY_COMMANDS_BUY_SELL_H_

#include <string>
#include <vector>

#include "base/error.h"
#include "commands/context.h"

namespace vy::commands {

// What a purchase does with the amount bought.
enum class Purchase { kAddToHolding, kSetHolding };

// `buy AMOUNT CODE`: adds AMOUNT to the holding of CODE (upper-cased), or
// makes it the holding, saves the wallet file and prints the holding
// before and after. Nothing is printed, and the file keeps its text,
// unless the new wallet was written. A CODE that is not valid UTF-8 is
// refused before the wallet file is read or made.
Error Buy(const Context& context, const std::vector<std::string>& arguments, Purchase purchase);

// What a sale takes: the amount given, or the whole holding.
enum class Sale { kAmount, kWholeHolding };

// `sell AMOUNT CODE`, or `sell --all CODE`: takes AMOUNT off the holding,
// which must cover it, or removes the holding (the code then stands
// alone); then as `Buy`.
Error Sell(const Context& context, const std::vector<std::string>& arguments, Sale sale);

}  // namespace vy::commands

#endif  // VY_COMMANDS_BUY_SELL_H_
