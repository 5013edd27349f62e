#ifndef VY_JSON_CASE_FOLD_H_
#define VY_JSON_CASE_FOLD_H_

#include <string_view>

namespace vy::json {

// The Unicode simple case fold of a code point: its small letter for most
// capitals, and the common form for letters with several small forms
// (final sigma folds to sigma, long s to s, the Kelvin sign to k, the
// Angstrom sign to a with ring). Code points without a fold map to
// themselves. Thread-safe.
char32_t SimpleFold(char32_t code_point);

// Whether two UTF-8 texts are equal once every character is replaced by its
// simple case fold. A byte that is not part of a valid UTF-8 sequence
// counts as U+FFFD. Thread-safe.
bool EqualFold(std::string_view a, std::string_view b);

}  // namespace vy::json

#endif  // VY_JSON_CASE_FOLD_H_
