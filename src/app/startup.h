#ifndef VY_APP_STARTUP_H_
#define VY_APP_STARTUP_H_

#include <string>
#include <vector>

namespace vy::app {

// The whole run of one command line: finds and loads the profile (creating
// it on a first run), repairs its stored path, and runs the command table
// on the run's state. Returns the process's exit status; a failure ends
// the process in the failure form and does not return.
int Main(const std::vector<std::string>& arguments);

}  // namespace vy::app

#endif  // VY_APP_STARTUP_H_
