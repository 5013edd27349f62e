#ifndef VY_BASE_PRINTABLE_H_
#define VY_BASE_PRINTABLE_H_

namespace vy {

// Whether a Unicode code point is shown as itself when a value is quoted for
// an error message: letters, marks, numbers, punctuation and symbols (the
// general categories L, M, N, P and S of Unicode 14.0) and the ASCII space.
// Other spaces, controls, format characters, surrogates, private-use and
// unassigned code points are not printable. Thread-safe.
bool IsPrintable(char32_t code_point);

}  // namespace vy

#endif  // VY_BASE_PRINTABLE_H_
