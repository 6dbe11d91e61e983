#include "frame/memory.h"

#include <gtest/gtest.h>

#include "tests/support/allocator.h"

namespace vesk::test {
namespace {

TEST(Memory, CountsInElementsAndReleasesWithItsOwner) {
  AllocatorSpy spy;
  {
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
  for (i32 count : {0, -1, 1 << 28, (1 << 29) + 1}) EXPECT_EQ(Malloc_64f(count), nullptr) << count;
  EXPECT_EQ(spy.requests, 0);
}

TEST(Memory, TheLargestCountIsAskedForAndAFailurePassedOn) {
  AllocatorSpy spy(0);
  EXPECT_EQ(Malloc_32s((1 << 29) - 1), nullptr);
  EXPECT_EQ(spy.requestedBytes, 0x7FFFFFFC);
}

}  // namespace
}  // namespace vesk::test
