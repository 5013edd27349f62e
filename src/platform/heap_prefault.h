#ifndef VY_PLATFORM_HEAP_PREFAULT_H_
#define VY_PLATFORM_HEAP_PREFAULT_H_

#include <cstddef>

namespace vy::platform {

// Makes sure that about the next `bytes` of small heap allocations land on
// pages that are already in memory: grows the heap by that much in one step
// and has the kernel fill in all of its pages in one call, instead of one
// page fault at a time as each page is first touched. On a virtual machine
// a page fault can cost ten microseconds, and hundreds of HTTPS lookups
// touch thousands of fresh pages. Leaves later growth of the heap in steps
// of at least `bytes`, so that a trim does not give the pages back.
//
// Does nothing, and returns false, where malloc is not glibc's own (as
// under AddressSanitizer, and on Windows) or the kernel cannot fill in
// pages on request (before Linux 5.14). Call it from one thread, before the allocations it
// is for.
bool PrefaultHeap(std::size_t bytes);

}  // namespace vy::platform

#endif  // VY_PLATFORM_HEAP_PREFAULT_H_
