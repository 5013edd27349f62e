// Writes vy's manual page and its shell completions into a directory, at
// build time, from the command table that vy itself runs on.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "docs/completion_levels.h"
#include "docs/completion_scripts.h"
#include "docs/manual_page.h"

namespace {

bool WriteFile(const std::string& path, const std::string& text) {
  // Binary mode keeps line ends as they are in the text. The stream creates or empties the file
  // but makes no directories, so the output directory must exist already.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  // Closing flushes the buffer, so the test below also catches a write that fails only at that
  // point.
  file.close();
  if (!file) std::fprintf(stderr, "generate_docs: cannot write %s\n", path.c_str());
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: generate_docs <output directory> <version> <date> <readme path>\n");
    return 2;
  }
  const std::string directory = argv[1];
  const vy::cli::Application& application = vy::app::CommandTable();

  std::string page;
  const vy::docs::ManualFacts facts{.version = argv[2], .date = argv[3], .readme_path = argv[4]};
  std::vector<vy::docs::CompletionLevel> levels;
  vy::Error error = vy::docs::ManualPage(application, facts, &page);
  if (error.ok()) error = vy::docs::CompletionLevels(application, &levels);
  if (!error.ok()) {
    std::fprintf(stderr, "generate_docs: %s\n", error.text().c_str());
    return 1;
  }
  const bool written = WriteFile(directory + "/vy.1", page) &&
                       WriteFile(directory + "/vy.bash", vy::docs::BashCompletion(levels)) &&
                       WriteFile(directory + "/_vy", vy::docs::ZshCompletion(levels)) &&
                       WriteFile(directory + "/vy.fish", vy::docs::FishCompletion(levels));
  return written ? 0 : 1;
}
