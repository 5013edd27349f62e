#ifndef VY_APP_COMMAND_TABLE_H_
#define VY_APP_COMMAND_TABLE_H_

#include "cli/command.h"
#include "store/profile.h"

namespace vy::app {

// The whole tree of commands and options, in the order of the help screens,
// with each action bound to the run's profile: the one table that the
// dispatch, the help screens, the manual page and the completions read.
// `profile` must outlive the application record.
cli::Application BuildApplication(store::Profile* profile);

}  // namespace vy::app

#endif  // VY_APP_COMMAND_TABLE_H_
