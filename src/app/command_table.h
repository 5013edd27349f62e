#ifndef VY_APP_COMMAND_TABLE_H_
#define VY_APP_COMMAND_TABLE_H_

#include "cli/command.h"
#include "commands/context.h"
#include "store/profile.h"

namespace vy::app {

// The whole tree of commands and options, in the order of the help screens,
// with each action bound to the run's context and profile: the one table
// that the dispatch, the help screens, the manual page and the completions
// read. `context` and `profile` must outlive the application record; where
// no action runs (the docs read the table only), both may be null.
cli::Application BuildApplication(const commands::Context* context, store::Profile* profile);

}  // namespace vy::app

#endif  // VY_APP_COMMAND_TABLE_H_
