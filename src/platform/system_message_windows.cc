#include "platform/system_message_windows.h"

#include <windows.h>

#include <cstdio>
#include <string_view>
#include <utility>

#include "base/ascii_case.h"
#include "platform/system_message.h"
#include "platform/wide_text_windows.h"

namespace vy::platform {
namespace {

// The message of the system, or of `module` when given.
std::string MessageFrom(const wchar_t* module, unsigned long error_code) {
  wchar_t* buffer = nullptr;
  const HMODULE library = module != nullptr ? GetModuleHandleW(module) : nullptr;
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
    std::snprintf(code, sizeof code, error_code >= 0x80000000u ? "error 0x%08lX" : "error %lu",
                  error_code);
    return code;
  }
  return WithLowerCaseStart(std::move(message));
}

}  // namespace

std::string SystemMessage(unsigned long error_code) { return MessageFrom(nullptr, error_code); }

std::string LibraryMessage(const wchar_t* module, unsigned long error_code) {
  return MessageFrom(module, error_code);
}

}  // namespace vy::platform
