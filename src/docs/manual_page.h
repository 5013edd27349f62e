#ifndef VY_DOCS_MANUAL_PAGE_H_
#define VY_DOCS_MANUAL_PAGE_H_

#include <string>
#include <vector>

#include "base/error.h"
#include "cli/command.h"

namespace vy::docs {

// What the page says that the command table does not know.
struct ManualFacts {
  std::string version;      // "1.0.0"
  std::string date;         // of the release, "2026-12-17"
  std::string readme_path;  // where the README is installed
};

// The manual page vy(1) in man(7) markup: its name, usage text, commands,
// aliases, options and their texts come from `application` and the texts
// its help screens show. Fails as ListCommands does when a row lacks what
// the page needs.
Error ManualPage(const cli::Application& application, const ManualFacts& facts, std::string* page);

// Plain text as roff: a backslash and a line's leading "." or "'" lose their
// meaning to roff, and `marked` and <marked> words turn bold and italic,
// with their dashes as minus signs, so that they copy as typed.
std::string Roff(const std::string& text);

}  // namespace vy::docs

#endif  // VY_DOCS_MANUAL_PAGE_H_
