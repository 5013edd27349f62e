#include "platform/console.h"

#include <windows.h>

#include <mutex>
#include <string>

#include "platform/wide_text_windows.h"

namespace vy::platform {
namespace {

// One line at a time reaches a stream, whichever task writes it.
std::mutex& StreamLock() {
  static std::mutex* const lock = new std::mutex;
  return *lock;
}

// A console takes UTF-16, so "£" and "€" show whatever its code page; a
// file or a pipe takes the bytes as they are, "\n" and all, as on Linux.
// The C runtime is bypassed, so nothing turns "\n" into "\r\n".
void WriteTo(DWORD stream, std::string_view text) {
  const HANDLE handle = GetStdHandle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  std::lock_guard<std::mutex> hold(StreamLock());
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = Widen(text);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      DWORD written = 0;
      if (!WriteConsoleW(handle, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) ||
          written == 0) {
        return;
      }
      rest.remove_prefix(written);
    }
    return;
  }
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written == 0) {
      return;
    }
    text.remove_prefix(written);
  }
}

}  // namespace

void WriteStandardOutput(std::string_view text) { WriteTo(STD_OUTPUT_HANDLE, text); }

void WriteStandardError(std::string_view text) { WriteTo(STD_ERROR_HANDLE, text); }

void ExitInFailureForm(std::string_view text) {
  WriteStandardError("panic: " + std::string(text) + "\n");
  // Other tasks may still be running: end the process here, with no exit
  // handler, destructor or library detach racing them.
  TerminateProcess(GetCurrentProcess(), 2);
  ExitProcess(2);
}

}  // namespace vy::platform
