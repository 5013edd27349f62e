/*
 * Reads a variable in two calls, size first, then value.
 */
#include "platform/environment_windows.h"

#include <windows.h>

#include <string_view>

#include "platform/wide_text_windows.h"

namespace vy::platform {

std::string EnvironmentValue(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  // The size counts the terminator: 0 when unset, 1 when empty.
  if (size <= 1) return "";
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  // A value that outgrew the buffer between the calls gives "".
  return length < size ? Narrow(std::wstring_view(value.data(), length)) : "";
}

}  // namespace vy::platform
