#include "platform/files.h"

#include <windows.h>
// windows.h names its own ReplaceFile through a macro; ours is meant here.
#undef ReplaceFile

#include "platform/system_message_windows.h"
#include "platform/temporary_name.h"
#include "platform/wide_text_windows.h"

namespace vy::platform {
namespace {

// "open C:\Users\Ada/vy/profile.json: the system cannot find the file specified".
Error FileSystemError(std::string_view operation, const std::string& path, DWORD code) {
  return Error::Failure(std::string(operation) + " " + path + ": " + SystemMessage(code));
}

// The file that holds a directory's lock. Windows locks byte ranges of
// files, not directories, so the lock needs a file of its own, kept hidden.
std::wstring LockFileIn(const std::string& directory) { return Widen(directory + "/.lock"); }

std::string TemporaryNameFor(const std::string& target) {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  return TemporaryName(target, GetCurrentProcessId(),
                       static_cast<long>(now.dwLowDateTime % 10000000) * 100);
}

// Removes the temporary files that writers killed before their rename left
// in `directory`.
void RemoveLeftoverTemporaryFiles(const std::string& directory) {
  WIN32_FIND_DATAW entry;
  const HANDLE listing = FindFirstFileW(Widen(directory + "/.*").c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = Narrow(entry.cFileName);
    if (IsTemporaryName(name, "")) DeleteFileW(Widen(directory + "/" + name).c_str());
  } while (FindNextFileW(listing, &entry));
  FindClose(listing);
}

bool WriteAll(HANDLE file, std::string_view contents) {
  while (!contents.empty()) {
    DWORD written = 0;
    const DWORD chunk =
        contents.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(contents.size());
    if (!WriteFile(file, contents.data(), chunk, &written, nullptr)) return false;
    contents.remove_prefix(written);
  }
  return true;
}

// Puts `from` in the place of `to`. Readers take no lock, and while one
// has the old file open Windows will not let it give up its name, even
// though readers share deletion: the rename fails with access denied or a
// sharing violation. A read takes moments, so the rename is tried again
// for a while before that failure counts.
bool ReplaceName(const std::wstring& from, const std::wstring& to, DWORD* code) {
  constexpr DWORD kPatienceMilliseconds = 5000;
  DWORD pause = 1;
  for (DWORD waited = 0;; waited += pause, pause = pause < 50 ? pause * 2 : 50) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    *code = GetLastError();
    const bool held_open = *code == ERROR_ACCESS_DENIED || *code == ERROR_SHARING_VIOLATION;
    if (!held_open || waited >= kPatienceMilliseconds) return false;
    Sleep(pause);
  }
}

}  // namespace

DirectoryLock::DirectoryLock(const std::string& directory) : directory_(directory) {
  const HANDLE file = CreateFileW(LockFileIn(directory).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  OVERLAPPED whole = {};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    CloseHandle(file);
    return;
  }
  system_handle_ = reinterpret_cast<std::intptr_t>(file);
  held_ = true;
}

DirectoryLock::~DirectoryLock() {
  // Closing the handle releases the lock.
  if (system_handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(system_handle_));
}

Error ReadWholeFile(const std::string& path, std::string* contents, bool* missing) {
  if (missing != nullptr) *missing = false;
  const HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (missing != nullptr) *missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    return FileSystemError("open", path, code);
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    DWORD count = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &count, nullptr)) {
      const DWORD code = GetLastError();
      CloseHandle(file);
      return FileSystemError("read", path, code);
    }
    if (count == 0) break;
    text.append(buffer, count);
  }
  CloseHandle(file);
  *contents = std::move(text);
  return Error();
}

// Windows has no permission bits to give a new file: `new_file_mode` is
// not used here.
Error ReplaceFile(const DirectoryLock& lock, const std::string& path, std::string_view contents,
                  unsigned /*new_file_mode*/) {
  // Without the lock, a temporary file may still be some live writer's.
  if (lock.held()) RemoveLeftoverTemporaryFiles(DirectoryOf(path));

  const std::wstring target = Widen(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return FileSystemError("open", path, ERROR_ACCESS_DENIED);
  }

  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = Widen(TemporaryNameFor(path));
    file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      return FileSystemError("open", path, GetLastError());
    }
  }
  if (file == INVALID_HANDLE_VALUE) return FileSystemError("open", path, ERROR_FILE_EXISTS);

  auto fail = [&](std::string_view operation, DWORD code) {
    CloseHandle(file);
    DeleteFileW(temporary.c_str());
    return FileSystemError(operation, path, code);
  };
  if (!WriteAll(file, contents)) return fail("write", GetLastError());
  if (!FlushFileBuffers(file)) return fail("sync", GetLastError());
  CloseHandle(file);
  DWORD code = 0;
  if (!ReplaceName(temporary, target, &code)) {
    DeleteFileW(temporary.c_str());
    return FileSystemError("rename", path, code);
  }
  return Error();
}

// Windows has no permission bits: `mode` is not used here.
Error CreateDirectoryIfMissing(const std::string& path, unsigned /*mode*/) {
  const std::wstring wide = Widen(path);
  if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return Error();
  const DWORD code = GetLastError();
  if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) return Error();
  if (!CreateDirectoryW(wide.c_str(), nullptr))
    return FileSystemError("mkdir", path, GetLastError());
  return Error();
}

}  // namespace vy::platform
