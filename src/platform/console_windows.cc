#include <windows.h>

#include <mutex>
#include <string>

#include "platform/console_stream.h"
#include "platform/system_message.h"
#include "platform/wide_text_windows.h"

namespace vy::platform::console_stream {
namespace {

// One line at a time reaches a stream, whichever task writes it.
std::mutex& StreamLock() {
  static std::mutex* const lock = new std::mutex;
  return *lock;
}

// The ways of saying that a pipe's reader has closed its end: Windows says
// "the pipe is being closed", and Wine, which ignores SIGPIPE and meets
// EPIPE, that no one is on the other end.
bool ReaderGone(DWORD error) {
  return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
}

WriteResult Failure(DWORD error) {
  if (ReaderGone(error)) return {WriteResult::Outcome::kReaderGone, ""};
  return {WriteResult::Outcome::kFailed, SystemMessage(error)};
}

}  // namespace

// A console takes UTF-16, so "£" and "€" show whatever its code page; a
// file or a pipe takes the bytes as they are, "\n" and all, as on Linux.
// The C runtime is bypassed, so nothing turns "\n" into "\r\n".
WriteResult Write(Stream stream, std::string_view text) {
  const HANDLE handle =
      GetStdHandle(stream == Stream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return {};
  std::lock_guard<std::mutex> hold(StreamLock());
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = Widen(text);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      DWORD written = 0;
      if (!WriteConsoleW(handle, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr)) {
        return Failure(GetLastError());
      }
      // A write that takes nothing would be retried for ever.
      if (written == 0) return Failure(ERROR_WRITE_FAULT);
      rest.remove_prefix(written);
    }
    return {};
  }
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
      return Failure(GetLastError());
    }
    if (written == 0) return Failure(ERROR_WRITE_FAULT);
    text.remove_prefix(written);
  }
  return {};
}

void EndProcess(int status) {
  // Other tasks may still be running: end the process here, with no exit
  // handler, destructor or library detach racing them.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace vy::platform::console_stream
