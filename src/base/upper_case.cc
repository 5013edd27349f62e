/*
 * Upper-cases text one code point at a time: each is decoded, looked up in a table of runs and
 * encoded again, so a letter's length in bytes may change.
 */
#include "base/upper_case.h"

#include <cstdint>

#include "base/utf8.h"

namespace vy {
namespace {

// Covers every step-th code point from first to last; distance is added to reach the upper case
// and may be negative.
struct UpperCaseRun {
  char32_t first;
  char32_t last;
  int step;
  int distance;
};

constexpr UpperCaseRun kUpperCaseRuns[] = {
#include "base/upper_case_table.inc"
};

char32_t UpperCaseOf(char32_t code_point) {
  if (code_point < 0x80) {
    return code_point >= 'a' && code_point <= 'z' ? code_point - 32 : code_point;
  }
  for (const UpperCaseRun& run : kUpperCaseRuns) {
    // Stopping here needs the table sorted by first.
    if (code_point < run.first) break;
    // With step 2, first and first + 2 are mapped but first + 1 is not.
    if (code_point <= run.last && (code_point - run.first) % run.step == 0) {
      return static_cast<char32_t>(static_cast<int32_t>(code_point) + run.distance);
    }
  }
  return code_point;
}

}  // namespace

std::string ToUpper(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  while (!text.empty()) {
    const DecodedCharacter decoded = DecodeUtf8(text);
    if (decoded.length == 1 && static_cast<unsigned char>(text[0]) >= 0x80) {
      result.push_back(text[0]);  // not valid UTF-8: kept, not replaced
    } else {
      AppendUtf8(UpperCaseOf(decoded.code_point), &result);
    }
    text.remove_prefix(decoded.length);
  }
  return result;
}

}  // namespace vy
