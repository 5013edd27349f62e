/*
 * Builds and recognizes the names of temporary files. Both directions share one marker, and the
 * recognizer accepts only the shape the builder gives, so that a file that merely looks similar is
 * not taken for a leftover.
 */
#include "platform/temporary_name.h"

#include <atomic>

namespace vy::platform {
namespace {

constexpr std::string_view kTemporaryMarker = ".tmp-";

}  // namespace

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TemporaryName(const std::string& target, unsigned long process, long nanoseconds) {
  static std::atomic<unsigned> counter{0};
  const size_t slash = target.rfind('/');
  // Keeps the slash, so the name stays in the target's own directory; a bare name gets no
  // directory.
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  return directory + "." + BaseNameOf(target) + std::string(kTemporaryMarker) +
         std::to_string(process) + "-" + std::to_string(nanoseconds) + "-" +
         std::to_string(counter++);
}

bool IsTemporaryName(std::string_view name, std::string_view base) {
  // The last marker counts, as the file's own name may contain one. A position below 2 would leave
  // no name between the leading dot and the marker.
  const size_t marker = name.rfind(kTemporaryMarker);
  if (name.empty() || name[0] != '.' || marker == std::string_view::npos || marker < 2) {
    return false;
  }
  if (!base.empty() && name.substr(1, marker - 1) != base) return false;
  int numbers = 0;
  bool in_number = false;
  // Needs exactly three runs of digits with single dashes between: "4242-17-0" passes, while
  // "4242-17", "1--2-3" and "1-2-3-" fail.
  for (char c : name.substr(marker + kTemporaryMarker.size())) {
    if (c >= '0' && c <= '9') {
      if (!in_number) ++numbers;
      in_number = true;
    } else if (c == '-' && in_number) {
      in_number = false;
    } else {
      return false;
    }
  }
  return numbers == 3 && in_number;
}

}  // namespace vy::platform
