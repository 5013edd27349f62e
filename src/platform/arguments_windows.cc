#include "platform/arguments.h"

#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/wide_text_windows.h"

namespace vy::platform {

// `argv` holds the words in the console's code page, which may not have
// every letter; the command line itself is UTF-16, split the same way.
std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Narrow(words[i]));
  LocalFree(words);
  return arguments;
}

}  // namespace vy::platform
