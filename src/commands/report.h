#ifndef VY_COMMANDS_REPORT_H_
#define VY_COMMANDS_REPORT_H_

#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "commands/context.h"
#include "prices/price_source.h"
#include "store/profile.h"

namespace vy::commands {

// The default action. Without a token, prints the welcome text and touches
// nothing else. Otherwise greets the user by the local hour and gets the
// fiat rate from `prices`, with the token and base currency of the profile
// file as it is then, while the prices of the holdings in the wallet file,
// if it can be read, are already on their way. Once the rate has
// come, loads the wallet file afresh (creating it when missing), prices
// every holding in it and prints each holding's line as its price arrives
// (prices that came before the rate count from then), then the total and
// the change since the last report, and records the new total and time in
// the profile file (see Profile::SetLastCheckedAndSave; a failed save is
// not reported). The first failure of the rate, the wallet or a price lookup is
// returned unchanged; lines already printed stay and nothing is saved.
// Runs on the main thread only.
Error Report(const Context& context, store::Profile* profile, prices::PriceSource* prices);

}  // namespace vy::commands

#endif  // VY_COMMANDS_REPORT_H_
