// The largest counts that the word helpers take: 2^29 - 1 words, four bytes short of 2^31.
#include <gtest/gtest.h>

#include "frame/arrays.h"
#include "tests/support/sparse.h"

#ifdef VESK_HAS_SPARSE_MEMORY

namespace vesk::test {
namespace {

constexpr i32 kMostWords = (1 << 29) - 1;
constexpr size_t kBytes = size_t{kMostWords} * 4;

// Only the last megabytes of the destination are its own; the rest share one window. The word after the array is
// never touched.
TEST(HugeArrays, TheLargestCountReachesTheLastWord) {
  const SparseBytes source(kBytes), destination(kBytes + 4);
  destination.Fold(kBytes - (1 << 20));
  auto* from = reinterpret_cast<i32*>(source.data());
  auto* to = reinterpret_cast<i32*>(destination.data());
  to[kMostWords - 1] = to[kMostWords] = 7;
  EXPECT_EQ(Zero_32s(to, kMostWords), StatusOk);
  EXPECT_EQ(to[kMostWords - 1], 0);

  from[kMostWords - 1] = 5;
  EXPECT_EQ(Copy_32s(from, to, kMostWords), StatusOk);
  EXPECT_EQ(to[kMostWords - 1], 5);
  EXPECT_EQ(to[kMostWords], 7);
}

}  // namespace
}  // namespace vesk::test

#endif
