#ifndef VY_APP_COMMAND_TABLE_H_
#define VY_APP_COMMAND_TABLE_H_

#include "cli/command.h"

namespace vy::app {

// The whole tree of commands and options, in the order of the help screens:
// the one table that the dispatch, the help screens, the manual page and
// the completions read. Built once, it holds no state of the run: its
// actions work on the RunState (run_state.h) that cli::Run is given, and
// on no other session. Thread-safe.
const cli::Application& CommandTable();

}  // namespace vy::app

#endif  // VY_APP_COMMAND_TABLE_H_
