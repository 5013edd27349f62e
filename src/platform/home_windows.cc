#include "platform/home.h"

#include "platform/environment_windows.h"

namespace vy::platform {

// USERPROFILE, read in UTF-16 so that a home with any letters comes through.
Error GetHomeDirectory(std::string* home) {
  std::string value = EnvironmentValue(L"USERPROFILE");
  if (value.empty()) return Error::Failure("%userprofile% is not defined");
  *home = std::move(value);
  return Error();
}

}  // namespace vy::platform
