#ifndef VY_COMMANDS_CONTEXT_H_
#define VY_COMMANDS_CONTEXT_H_

#include <functional>
#include <string_view>

#include "base/error.h"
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
  // Hands one warning, without its "warning: " and line end, to standard
  // error.
  std::function<void(std::string_view text)> warn = platform::WriteWarning;
};

// A save that is made but whose folder could not be synced after it
// (Error::NotDurable) did what the user asked, and the command goes on:
// success, once `context` has warned that a power cut may take it back.
// Any other result is `saved` as it is.
inline Error WarnIfNotDurable(const Context& context, Error saved) {
  if (!saved.IsNotDurable()) return saved;
  context.warn(saved.text());
  return Error();
}

}  // namespace vy::commands

#endif  // VY_COMMANDS_CONTEXT_H_
