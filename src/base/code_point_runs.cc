#include "base/code_point_runs.h"

#include <algorithm>

namespace vy {

const CodePointRun* FindRun(std::span<const CodePointRun> runs, char32_t code_point) {
  // The runs are apart, so the first one that does not end before the code
  // point is the only one that can hold it.
  const auto found =
      std::lower_bound(runs.begin(), runs.end(), code_point,
                       [](const CodePointRun& run, char32_t point) { return run.last < point; });
  if (found == runs.end() || code_point < found->first) return nullptr;
  if ((code_point - found->first) % found->stride != 0) return nullptr;
  return &*found;
}

char32_t MapByRuns(std::span<const CodePointRun> runs, char32_t code_point) {
  const CodePointRun* run = FindRun(runs, code_point);
  if (run == nullptr) return code_point;
  return static_cast<char32_t>(static_cast<int32_t>(code_point) + run->delta);
}

}  // namespace vy
