/*
 * Asks Windows for the text of an error code, then trims it to fit inside a longer message. A code
 * without any text is given as a number instead.
 */
#include "platform/system_message_windows.h"

#include <windows.h>

#include <cstdio>
#include <string_view>

#include "platform/wide_text_windows.h"

namespace vy::platform {

std::string SystemMessage(unsigned long error_code, const wchar_t* module) {
  wchar_t* buffer = nullptr;
  // Finds the library only if it is already loaded; otherwise the lookup falls back to the
  // system's messages alone.
  const HMODULE library = module != nullptr ? GetModuleHandleW(module) : nullptr;
  // The system allocates the text, so LocalFree must release it. Inserts stay unexpanded because
  // no arguments are passed for them.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
          (library != nullptr ? FORMAT_MESSAGE_FROM_HMODULE : 0),
      library, error_code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string message = length > 0 ? Narrow(std::wstring_view(buffer, length)) : "";
  LocalFree(buffer);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  if (message.empty()) {
    // Where the system has no text for it, as Wine has none for many: the
    // code, as Windows's own tools show it.
    char code[32];
    // Codes with the top bit set read better in hex: 5 gives "error 5", 0x80070005 gives "error
    // 0x80070005".
    std::snprintf(code, sizeof code, error_code >= 0x80000000u ? "error 0x%08lX" : "error %lu",
                  error_code);
    return code;
  }
  if (message[0] >= 'A' && message[0] <= 'Z') message[0] = static_cast<char>(message[0] + 32);
  return message;
}

}  // namespace vy::platform
