#include "platform/heap_prefault.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace vy::platform {
namespace {

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Small blocks written in full, as a library's structures are, and how
// many page faults writing them took.
long FaultsToFill(std::vector<void*>* blocks, int count, std::size_t size) {
  blocks->reserve(blocks->size() + count);
  const long before = MinorFaults();
  for (int i = 0; i < count; ++i) {
    void* block = std::malloc(size);
    std::memset(block, 0x5a, size);
    blocks->push_back(block);
  }
  return MinorFaults() - before;
}

TEST(HeapPrefaultTest, BlocksAllocatedNextNeedNoPageFaults) {
  constexpr std::size_t kBlockBytes = 1000;
  constexpr int kBlocks = 4000;  // about 1000 pages of 4 KiB
  std::vector<void*> blocks;
  if (const char* emulator = std::getenv("VY_TEST_EMULATOR")) {
    GTEST_SKIP() << "under " << emulator << " the page faults counted are the emulator's own";
  }
  if (!PrefaultHeap(8 << 20)) {
    GTEST_SKIP() << "this malloc or kernel cannot prefault the heap";
  }
  EXPECT_LT(FaultsToFill(&blocks, kBlocks, kBlockBytes), 50);

  // Past what was prefaulted, pages fault in one by one again, which shows
  // that the count above measures what it should.
  FaultsToFill(&blocks, 8 * kBlocks, kBlockBytes);
  EXPECT_GT(FaultsToFill(&blocks, kBlocks, kBlockBytes), 500);
  for (void* block : blocks) std::free(block);
}

}  // namespace
}  // namespace vy::platform
