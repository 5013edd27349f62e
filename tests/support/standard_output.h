#ifndef VY_TESTS_SUPPORT_STANDARD_OUTPUT_H_
#define VY_TESTS_SUPPORT_STANDARD_OUTPUT_H_

// StandardOutputOf(action): what `action` prints to this process's
// standard output, caught by a pipe that takes the output's place
// meanwhile. The pipe must hold all of it: 64 KiB. How the output is
// swapped differs by system; each side of this seam is one small header.

#ifdef _WIN32
#include "tests/support/standard_output_windows.h"
#else
#include "tests/support/standard_output_posix.h"
#endif

#endif  // VY_TESTS_SUPPORT_STANDARD_OUTPUT_H_
