#include <windows.h>

#include "platform/home.h"
#include "platform/wide_text_windows.h"

namespace vy::platform {

// USERPROFILE, read in UTF-16 so that a home with any letters comes through.
Error GetHomeDirectory(std::string* home) {
  const Error missing = Error::Failure("%userprofile% is not defined");
  const DWORD size = GetEnvironmentVariableW(L"USERPROFILE", nullptr, 0);
  if (size <= 1) return missing;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(L"USERPROFILE", value.data(), size);
  if (length == 0 || length >= size) return missing;
  value.resize(length);
  *home = Narrow(value);
  return Error();
}

}  // namespace vy::platform
