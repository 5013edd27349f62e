/*
 * Reads the home from HOME afresh, treating unset and empty alike as an error.
 */
#include "platform/home.h"

#include <cstdlib>

namespace vy::platform {

Error GetHomeDirectory(std::string* home) {
  const char* value = std::getenv("HOME");
  // This return comes before the assignment, so a failure leaves the caller's string as it was.
  if (value == nullptr || *value == '\0') return Error::Failure("$HOME is not defined");
  *home = value;
  return Error();
}

}  // namespace vy::platform
