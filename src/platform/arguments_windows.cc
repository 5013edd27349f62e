#include "platform/arguments_windows.h"

#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>

#include <utility>

#include "platform/arguments.h"
#include "platform/wide_text_windows.h"

namespace vy::platform {

// A word with a lone surrogate keeps it as bytes that are not UTF-8, so
// that what checks its words for valid text refuses it as on Linux.
std::optional<std::vector<std::string>> CommandLineWords(const wchar_t* command_line) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(command_line, &count);
  if (words == nullptr) return std::nullopt;
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(NarrowKeepingLoneSurrogates(words[i]));
  LocalFree(words);
  return arguments;
}

// `argv` holds the words in the console's code page, which may not have
// every letter; the command line itself is UTF-16, split the same way.
std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::optional<std::vector<std::string>> words = CommandLineWords(GetCommandLineW());
  if (!words) return std::vector<std::string>(argv, argv + argc);
  return *std::move(words);
}

}  // namespace vy::platform
