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

// The default action: the welcome text when the profile has no token,
// else the report. The files are read as they are when each is needed:
// the profile file for the rate's token and base currency, the wallet for
// the holdings, whose prices are on their way while the rate is. The first
// failure of the rate, the wallet or a price is returned unchanged, the
// lines printed stay and nothing is saved; a failed save of the new total
// is not reported. Main thread only.
Error Report(const Context& context, store::Profile* profile, prices::PriceSource* prices);

}  // namespace vy::commands

#endif  // VY_COMMANDS_REPORT_H_
