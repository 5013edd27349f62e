#ifndef VY_CLI_RUN_H_
#define VY_CLI_RUN_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "cli/command.h"

namespace vy::cli {

// How one command line ended.
struct Outcome {
  enum class Ending {
    kSuccess,           // exit status 0
    kFailure,           // the failure form with `error`, exit status 2
    kUnknownHelpTopic,  // `error` alone on standard error, exit status 3
  };
  Ending ending = Ending::kSuccess;
  Error error;
};

// Receives everything the layer itself prints for standard output (help
// screens and usage errors), one whole screen or message per call.
using Output = std::function<void(std::string_view)>;

// Parses one command line and runs at most one action, with `session`.
// `arguments` is the whole argument list; its first element, the program's
// path, is skipped. Runs on the calling thread; the application record is
// not changed.
Outcome Run(const Application& application, Session& session,
            const std::vector<std::string>& arguments, const Output& standard_output);

}  // namespace vy::cli

#endif  // VY_CLI_RUN_H_
