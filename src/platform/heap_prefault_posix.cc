#include "platform/heap_prefault.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define VY_OWN_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VY_OWN_MALLOC 1
#endif
#endif

// Only glibc's own malloc on Linux can be asked for this: glibc 2.33 or
// later for mallinfo2, and headers from Linux 5.14 or later for
// MADV_POPULATE_WRITE. Elsewhere only the fallback at the end compiles.
#if defined(__linux__) && defined(__GLIBC__) && !defined(VY_OWN_MALLOC)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#if __GLIBC_PREREQ(2, 33) && defined(MADV_POPULATE_WRITE)
#define VY_PREFAULT_HEAP 1
#endif
#endif

namespace vy::platform {

#if defined(VY_PREFAULT_HEAP)

namespace {

// glibc's own step.
constexpr std::size_t kDefaultTopPad = std::size_t{128} << 10;
// Below the smallest size glibc ever serves from a mapping of its own, so
// a probe always comes from the heap.
constexpr std::size_t kProbeBytes = std::size_t{64} << 10;
constexpr int kMaximumProbes = 64;

}  // namespace

bool PrefaultHeap(std::size_t bytes) {
  if (bytes == 0 || bytes > INT_MAX) return false;
  // Each growth of the heap now takes at least `bytes` more than was asked
  // for, and a trim leaves as much in place. The step only ever rises.
  static std::size_t top_pad = kDefaultTopPad;
  if (bytes > top_pad) top_pad = bytes;
  if (mallopt(M_TOP_PAD, static_cast<int>(top_pad)) == 0) return false;
  // New blocks are cut from the start of the free space at the top of the
  // heap. When that space is short, allocate until the heap grows (once,
  // by `bytes` more); the probes then go straight back to it.
  if (mallinfo2().keepcost < bytes) {
    void* probes[kMaximumProbes];
    int count = 0;
    const void* const end = sbrk(0);
    while (count < kMaximumProbes && sbrk(0) == end) {
      void* probe = std::malloc(kProbeBytes);
      if (probe == nullptr) break;
      probes[count++] = probe;
    }
    for (int i = 0; i < count; ++i) std::free(probes[i]);
  }
  const std::size_t top = mallinfo2().keepcost;
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = (end - top) & ~(page - 1);
  const std::uintptr_t to = (end - top + (bytes < top ? bytes : top) + page - 1) & ~(page - 1);
  if (top == 0 || from >= to) return false;
  // Filling in a page leaves its contents as they are, so the range may
  // safely overlap blocks in use.
  return madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0;
}

#else

bool PrefaultHeap(std::size_t) { return false; }

#endif

}  // namespace vy::platform
