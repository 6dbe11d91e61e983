/*
 * Checks which byte counts the typed allocation functions request, and that Block gives the memory
 * back, by watching the allocator through a spy.
 */
#include "frame/memory.h"

#include <gtest/gtest.h>

#include "tests/support/allocator.h"

namespace vesk::test {
namespace {

TEST(Memory, CountsInElementsAndReleasesWithItsOwner) {
  AllocatorSpy spy;
  {
    // The blocks live in an inner scope, so that the spy is still there to count their release.
    const Block<i32> words(Malloc_32s(3));
    const Block<f64> doubles(Malloc_64f(5));
    EXPECT_EQ(spy.requestedBytes, 3 * 4 + 5 * 8);
    EXPECT_EQ(spy.liveBlocks, 2);
  }
  EXPECT_EQ(spy.liveBlocks, 0);
}

TEST(Memory, ImpossibleCountsNeverReachTheCoreLibrary) {
  AllocatorSpy spy;
  for (i32 count : {0, -1, 1 << 29, (1 << 30) + 1}) EXPECT_EQ(Malloc_32s(count), nullptr) << count;
  // 2^29 + 1 doubles are 2^32 + 8 bytes, which would pass as 8 if the size wrapped in 32 bits.
  for (i32 count : {0, -1, 1 << 28, (1 << 29) + 1}) EXPECT_EQ(Malloc_64f(count), nullptr) << count;
  EXPECT_EQ(spy.requests, 0);
}

TEST(Memory, TheSmallestAndLargestCountsAreAskedForAndAFailurePassedOn) {
  {
    AllocatorSpy spy;
    const Block<i32> word(Malloc_32s(1));
    const Block<f64> number(Malloc_64f(1));
    EXPECT_TRUE(word != nullptr && number != nullptr);
    EXPECT_EQ(spy.requestedBytes, 4 + 8);
  }
  // The cast in the lambda gives both allocators one function type.
  const struct {
    i32* (*allocate)(i32);
    i32 count;
    i64 bytes;
  } largest[] = {{Malloc_32s, (1 << 29) - 1, 0x7FFFFFFC},
                 {[](i32 count) { return reinterpret_cast<i32*>(Malloc_64f(count)); }, (1 << 28) - 1, 0x7FFFFFF8}};
  for (const auto& c : largest) {
    AllocatorSpy spy(0);
    EXPECT_EQ(c.allocate(c.count), nullptr);
    EXPECT_EQ(spy.requestedBytes, c.bytes);
  }
}

}  // namespace
}  // namespace vesk::test
