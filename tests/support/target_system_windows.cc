// Windows, for the unit tests that run on it: the reasons in the system's
// own words, which differ between Windows and Wine and between languages.
#include "tests/support/target_system.h"

#include "platform/system_message.h"
#include "tests/support/system_api_windows.h"

namespace vy::test_support {

const TargetSystem kSystem = {
    "USERPROFILE",
    "%userprofile% is not defined",
    platform::SystemMessage(ERROR_PATH_NOT_FOUND),
    platform::SystemMessage(ERROR_PATH_NOT_FOUND),
    // No limit on a file's size can be set for a program on Windows, so no
    // unit test meets this.
    "",
    platform::SystemMessage(ERROR_ACCESS_DENIED),
    [](const std::string& path) {
      return "open " + path + ": " + platform::SystemMessage(ERROR_ACCESS_DENIED);
    },
    ".lock",
    platform::SystemMessage(ERROR_DISK_FULL),
    // No signals: the failed write reports the pipe's state.
    0,
    2,
    platform::SystemMessage(ERROR_ACCESS_DENIED),
};

}  // namespace vy::test_support
