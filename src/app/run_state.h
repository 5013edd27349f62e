#ifndef VY_APP_RUN_STATE_H_
#define VY_APP_RUN_STATE_H_

#include <utility>

#include "cli/command.h"
#include "commands/context.h"
#include "store/profile.h"

namespace vy::app {

// What vy's actions work on in one run: where its files are, its clock and
// its console (`context`), and the profile that start-up loaded, which the
// profile's commands change through its methods. Start-up owns the one of
// the run and hands it to the dispatch with the command table.
struct RunState final : cli::Session {
  explicit RunState(commands::Context run_context) : context(std::move(run_context)) {}

  commands::Context context;
  store::Profile profile;
};

}  // namespace vy::app

#endif  // VY_APP_RUN_STATE_H_
