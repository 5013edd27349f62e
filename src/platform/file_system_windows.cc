#include "platform/file_system.h"

#include <windows.h>
// windows.h names its own ReplaceFile through a macro; ours is meant here.
#undef ReplaceFile

#include <memory>
#include <utility>

#include "platform/system_message.h"
#include "platform/temporary_name.h"
#include "platform/wide_text_windows.h"

namespace vy::platform {
namespace {

// "open C:\Users\Ada/vy/profile.json: the system cannot find the file specified".
Error FileSystemError(std::string_view operation, const std::string& path, DWORD code) {
  std::string text = std::string(operation) + " " + path + ": " + SystemMessage(code);
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
    return Error::NotFound(std::move(text));
  }
  return Error::Failure(std::move(text));
}

// The same form for a device or a pipe where a data file should be, in the
// words the POSIX build uses: the system has no error of its own for it.
Error NotARegularFile(std::string_view operation, const std::string& path) {
  return Error::Failure(std::string(operation) + " " + path + ": not a regular file");
}

// The file that holds a directory's lock. Windows locks byte ranges of
// files, not directories, so the lock needs a file of its own, kept hidden.
std::wstring LockFileIn(const std::string& directory) { return Widen(directory + "/.lock"); }

// A name for a temporary file beside the file `name` that no other writer
// picks at the same moment; CREATE_NEW settles any remaining clash.
std::wstring TemporaryNameFor(const std::wstring& name) {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  return Widen(TemporaryName(Narrow(name), GetCurrentProcessId(),
                             static_cast<long>(now.dwLowDateTime % 10000000) * 100));
}

// Removes the temporary files that writers killed before their rename left
// in `directory`: those of the file `base`, or of every file when `base`
// is empty.
void RemoveLeftoverTemporaryFiles(const std::wstring& directory, std::string_view base) {
  WIN32_FIND_DATAW entry;
  const HANDLE listing = FindFirstFileW((directory + L"\\.*").c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) return;
  do {
    if (IsTemporaryName(Narrow(entry.cFileName), base)) {
      DeleteFileW((directory + L"\\" + entry.cFileName).c_str());
    }
  } while (FindNextFileW(listing, &entry));
  FindClose(listing);
}

// The file a save replaces, split into its folder and its name.
struct Target {
  std::wstring directory;
  std::wstring name;
  bool exists = false;

  std::wstring Path() const { return directory + L"\\" + name; }
};

Target SplitPath(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"/\\");
  if (separator == std::wstring::npos) return {L".", path};
  return {path.substr(0, separator), path.substr(separator + 1)};
}

// The path of an open file as the system names it, past every link:
// "\\?\C:\Users\Ada\dotfiles\wallet.json".
bool FinalPathOf(HANDLE file, std::wstring* path) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    if (length == 0) return false;
    if (length < buffer.size()) {
      buffer.resize(length);
      *path = std::move(buffer);
      return true;
    }
    buffer.resize(length);  // too small: `length` is what it takes
  }
}

// Finds the file that a save of `path` must replace. A link is followed to
// its final target, so that the new file takes the target's place and the
// link stays. That target must be a file on a disk, neither a directory
// nor read-only: Windows would let a rename replace a read-only file, and
// that attribute is how its user says the file is not to be changed. A
// path with nothing there yet is its own target.
Error FindTarget(const std::string& path, Target* target) {
  // No access asked, only what any handle gives: its type, attributes and name.
  const HANDLE file =
      CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
      return FileSystemError("open", path, code);
    }
    *target = SplitPath(Widen(path));
    return Error();
  }
  BY_HANDLE_FILE_INFORMATION information = {};
  const bool on_disk =
      GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information);
  std::wstring final_path;
  const bool named = on_disk && FinalPathOf(file, &final_path);
  const DWORD code = GetLastError();
  CloseHandle(file);
  if (!on_disk) return NotARegularFile("open", path);
  if (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
    return FileSystemError("open", path, ERROR_ACCESS_DENIED);
  }
  if (!named) return FileSystemError("open", path, code);
  *target = SplitPath(final_path);
  target->exists = true;
  return Error();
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
    // A file made read-only meanwhile denies access too, and waiting
    // changes nothing about it.
    const DWORD attributes = GetFileAttributesW(to.c_str());
    const bool read_only =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    const bool held_open =
        (*code == ERROR_ACCESS_DENIED && !read_only) || *code == ERROR_SHARING_VIOLATION;
    if (!held_open || waited >= kPatienceMilliseconds) return false;
    Sleep(pause);
  }
}

// A file created with CREATE_NEW beside its target; see TemporaryFile.
class WindowsTemporaryFile : public TemporaryFile {
 public:
  WindowsTemporaryFile(std::string path, const Target& target, std::wstring name, HANDLE file)
      // Joined with "/", as the data files' paths are, so that DirectoryOf
      // finds the folder.
      : TemporaryFile(std::move(path), Narrow(target.directory) + "/" + Narrow(target.name),
                      Narrow(name)),
        wide_target_(target.Path()),
        wide_name_(std::move(name)),
        file_(file) {}
  ~WindowsTemporaryFile() override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    if (!renamed_) DeleteFileW(wide_name_.c_str());
  }

  Error Append(std::string_view contents) override {
    if (!WriteAll(file_, contents)) return FileSystemError("write", path(), GetLastError());
    return Error();
  }
  Error Sync() override {
    if (!FlushFileBuffers(file_)) return FileSystemError("sync", path(), GetLastError());
    return Error();
  }
  Error Close() override {
    const HANDLE file = file_;
    file_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(file)) return FileSystemError("close", path(), GetLastError());
    return Error();
  }
  Error Rename() {
    DWORD code = 0;
    if (!ReplaceName(wide_name_, wide_target_, &code)) {
      return FileSystemError("rename", path(), code);
    }
    renamed_ = true;
    return Error();
  }

 private:
  std::wstring wide_target_;
  std::wstring wide_name_;
  HANDLE file_;
  bool renamed_ = false;
};

// The lock file's handle, locked whole; closing it lets the lock go.
class WindowsDirectoryLock : public DirectoryLock {
 public:
  WindowsDirectoryLock(std::string directory, HANDLE file)
      : DirectoryLock(std::move(directory)), file_(file) {}
  ~WindowsDirectoryLock() override { CloseHandle(file_); }

 private:
  HANDLE file_;
};

class WindowsFileSystem : public FileSystem {
 public:
  Error ReadWholeFile(const std::string& path, std::string* contents) override;
  Error CreateDirectoryIfMissing(const std::string& path, unsigned mode, bool* created) override;
  Error LockDirectory(const std::string& directory, std::unique_ptr<DirectoryLock>* lock) override;
  Error CreateTemporaryFile(const DirectoryLock& lock, const std::string& path,
                            unsigned new_file_mode, std::unique_ptr<TemporaryFile>* file) override;
  Error RenameOver(TemporaryFile* file) override {
    return static_cast<WindowsTemporaryFile*>(file)->Rename();
  }
  // The rename was written through (MOVEFILE_WRITE_THROUGH), and Windows
  // has no way to sync a directory: nothing is left to do.
  Error SyncDirectory(const std::string& /*directory*/, const std::string& /*path*/) override {
    return Error();
  }
};

}  // namespace

FileSystem* SystemFileSystem() {
  static WindowsFileSystem* const file_system = new WindowsFileSystem;
  return file_system;
}

Error WindowsFileSystem::LockDirectory(const std::string& directory,
                                       std::unique_ptr<DirectoryLock>* lock) {
  const HANDLE file = CreateFileW(LockFileIn(directory).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FileSystemError("lock", directory, GetLastError());
  Error error = WaitForLock(directory, [&](bool* taken) {
    OVERLAPPED whole = {};
    *taken = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                        MAXDWORD, &whole);
    const DWORD code = *taken ? ERROR_SUCCESS : GetLastError();
    if (!*taken && code != ERROR_LOCK_VIOLATION) return FileSystemError("lock", directory, code);
    return Error();
  });
  if (!error.ok()) {
    CloseHandle(file);
    return error;
  }
  *lock = std::make_unique<WindowsDirectoryLock>(directory, file);
  return Error();
}

Error WindowsFileSystem::ReadWholeFile(const std::string& path, std::string* contents) {
  const HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return FileSystemError("open", path, GetLastError());
  }
  // A device or a pipe could block the read or feed it without end.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return NotARegularFile("open", path);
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
Error WindowsFileSystem::CreateTemporaryFile(const DirectoryLock& lock, const std::string& path,
                                             unsigned /*new_file_mode*/,
                                             std::unique_ptr<TemporaryFile>* file) {
  Target target;
  if (Error error = FindTarget(path, &target); !error.ok()) return error;
  RemoveLeftoverTemporaryFiles(Widen(lock.directory()), "");
  // Beside a link's target elsewhere, only that file's own leftovers are
  // known to be a killed writer's.
  if (target.exists) RemoveLeftoverTemporaryFiles(target.directory, Narrow(target.name));

  std::wstring temporary;
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = target.directory + L"\\" + TemporaryNameFor(target.name);
    handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      return FileSystemError("open", path, GetLastError());
    }
  }
  if (handle == INVALID_HANDLE_VALUE) return FileSystemError("open", path, ERROR_FILE_EXISTS);
  *file = std::make_unique<WindowsTemporaryFile>(path, target, std::move(temporary), handle);
  return Error();
}

// Windows has no permission bits: `mode` is not used here.
Error WindowsFileSystem::CreateDirectoryIfMissing(const std::string& path, unsigned /*mode*/,
                                                  bool* created) {
  if (created != nullptr) *created = false;
  const std::wstring wide = Widen(path);
  if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return Error();
  const DWORD code = GetLastError();
  if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) return Error();
  if (!CreateDirectoryW(wide.c_str(), nullptr)) {
    const DWORD failure = GetLastError();
    // Another run may have made it since the look, which is what was
    // wanted. Were it something else, what follows says so, as it would
    // have had that been there all along.
    if (failure == ERROR_ALREADY_EXISTS) return Error();
    return FileSystemError("mkdir", path, failure);
  }
  if (created != nullptr) *created = true;
  return Error();
}

}  // namespace vy::platform
