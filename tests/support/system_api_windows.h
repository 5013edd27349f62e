#ifndef VY_TESTS_SUPPORT_SYSTEM_API_WINDOWS_H_
#define VY_TESTS_SUPPORT_SYSTEM_API_WINDOWS_H_

// windows.h as the test support takes it: without the min and max macros,
// which would rename what the tests call, and without ReplaceFile's, since
// vy's own is meant wherever a test names it.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef ReplaceFile

#endif  // VY_TESTS_SUPPORT_SYSTEM_API_WINDOWS_H_
