#include "platform/arguments.h"

namespace vy::platform {

// The words reach the program as bytes, and are passed on as they are.
std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace vy::platform
