#ifndef VY_COMMANDS_GET_SET_RESET_H_
#define VY_COMMANDS_GET_SET_RESET_H_

#include <string>
#include <vector>

#include "base/error.h"
#include "commands/context.h"
#include "store/profile.h"

namespace vy::commands {

// `get profile`: the profile's three lines, token masked.
Error GetProfile(const Context& context, const store::Profile& profile);

// `get wallet`: "CODE: 0.00" for each holding, codes in byte order.
Error GetWallet(const Context& context);

// `set token|currency|name VALUE`: the first argument, or the empty text,
// handed to the profile's setter; its error is the command's.
Error SetToken(const Context& context, store::Profile* profile,
               const std::vector<std::string>& arguments);
Error SetCurrency(const Context& context, store::Profile* profile,
                  const std::vector<std::string>& arguments);
Error SetName(const Context& context, store::Profile* profile,
              const std::vector<std::string>& arguments);

// What `reset` puts back to its defaults.
enum class ResetTarget { kBoth, kProfile, kWallet };

// `reset`: writes the default profile (with the run's start time), the
// empty wallet, or both. The wallet is left alone when the profile cannot
// be written.
Error Reset(const Context& context, const store::Profile& profile, ResetTarget target);

}  // namespace vy::commands

#endif  // VY_COMMANDS_GET_SET_RESET_H_
