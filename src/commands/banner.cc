#include "commands/banner.h"

#include <algorithm>
#include <string_view>

namespace vy::commands {
namespace {

// Each letter has a top edge of underscores; its strokes lean one column
// to the right per row, with the shaded side to their left, and the bottom
// row closes them with a backslash, a bar and underscores.
// clang-format off
constexpr std::string_view kRows[] = {
    R"( ___      ___   ___    ___)",
    R"(|\  \    /  /| |\  \  /  /|)",
    R"(\ \  \  /  / / \ \  \/  / /)",
    R"( \ \  \/  / /   \ \    /_/)",
    R"(  \ \    / /     \ \  \)",
    R"(   \ \__/ /       \ \__\)",
    R"(    \|__|/         \|__|)",
};
// clang-format on

constexpr std::string_view kIndent = "\t\t\t";

}  // namespace

std::string BannerLine() {
  size_t width = 0;
  for (std::string_view row : kRows) width = std::max(width, row.size());
  std::string banner = "\n";
  for (std::string_view row : kRows) {
    banner += kIndent;
    banner += row;
    banner.append(width - row.size(), ' ');
    banner += '\n';
  }
  // The art ends in an indented line of its own, and the banner is printed
  // as a line, hence the last line feed.
  banner += kIndent;
  banner += '\n';
  return banner;
}

}  // namespace vy::commands
