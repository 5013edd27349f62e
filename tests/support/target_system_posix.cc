// A POSIX system: the tests' own, for the unit tests and the end-to-end
// runs of the vy built for it.
#include "tests/support/target_system.h"

#include <signal.h>

namespace vy::test_support {

const TargetSystem kSystem = {
    "HOME",
    "$HOME is not defined",
    "no such file or directory",
    "not a directory",
    "file too large",
    "is a directory",
    [](const std::string& path) { return "read " + path + ": is a directory"; },
    nullptr,
    "no space left on device",
    // SIGPIPE ends vy as it ends any tool in a pipeline.
    SIGPIPE,
    -1,
    "",
};

}  // namespace vy::test_support
