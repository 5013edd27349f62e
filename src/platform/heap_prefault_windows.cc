#include "platform/heap_prefault.h"

namespace vy::platform {

// The Windows heap commits its pages in its own way, with no call to fill
// them in ahead.
bool PrefaultHeap(std::size_t) { return false; }

}  // namespace vy::platform
