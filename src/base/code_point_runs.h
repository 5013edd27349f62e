#ifndef VY_BASE_CODE_POINT_RUNS_H_
#define VY_BASE_CODE_POINT_RUNS_H_

#include <cstdint>
#include <span>

namespace vy {

// One row of a Unicode table: every `stride`-th code point from `first` to
// `last` belongs to the run and maps to itself plus `delta`. Most scripts
// alternate capital and small letters, which makes runs of stride 2; whole
// alphabets and the ranges of a property make runs of stride 1. A table
// that only says which code points have a property leaves `delta` at 0.
struct CodePointRun {
  char32_t first;
  char32_t last;
  int32_t delta = 0;
  uint8_t stride = 1;
};

// Whether FindRun can search `runs`: every run has `first` <= `last` and a
// stride of at least 1, and the runs ascend, none reaching into the next.
// Each table checks itself with it at compile time.
constexpr bool IsSearchableRunTable(std::span<const CodePointRun> runs) {
  for (size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].first > runs[i].last || runs[i].stride == 0) return false;
    if (i > 0 && runs[i - 1].last >= runs[i].first) return false;
  }
  return true;
}

// The run of `runs` that holds `code_point`, or null when none does.
// REQUIRES: IsSearchableRunTable(runs). Thread-safe.
const CodePointRun* FindRun(std::span<const CodePointRun> runs, char32_t code_point);

// Where the run holding `code_point` maps it; a code point that no run holds
// maps to itself. REQUIRES: IsSearchableRunTable(runs). Thread-safe.
char32_t MapByRuns(std::span<const CodePointRun> runs, char32_t code_point);

}  // namespace vy

#endif  // VY_BASE_CODE_POINT_RUNS_H_
