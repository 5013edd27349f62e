#ifndef VY_COMMANDS_CONTEXT_H_
#define VY_COMMANDS_CONTEXT_H_

#include <functional>
#include <string_view>

#include "base/timestamp.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "store/data_files.h"

namespace vy::commands {

// What a command takes from its surroundings: where its data files are, the
// time, and where its output goes. Start-up makes the one of the run; tests
// make their own, with a home of their own, a fixed clock and the lines
// kept.
struct Context {
  store::DataFiles data_files;
  // The current time in the local zone.
  std::function<Timestamp()> clock = platform::Now;
  // What the clock read when the run started: the time of the profile that
  // `reset` writes.
  Timestamp start_time = {};
  // Hands one whole line (or, for the report's banner and greeting, one
  // printed text) to the console in a single write.
  std::function<void(std::string_view text)> write_line = platform::WriteStandardOutput;
};

}  // namespace vy::commands

#endif  // VY_COMMANDS_CONTEXT_H_
