// The largest count of 16-bit words that the zero fill takes: 2^30 - 1, two bytes short of 2^31.
#include <gtest/gtest.h>

#include "sh/vector_ops.h"
#include "tests/support/sparse.h"

#ifdef VESK_HAS_SPARSE_MEMORY

namespace vesk::test {
namespace {

TEST(HugeArrays, ZeroFillReachesItsLastWord) {
  constexpr i32 kMostWords = (1 << 30) - 1;
  constexpr size_t kBytes = size_t{kMostWords} * 2;
  const SparseBytes block(kBytes + 2);
  block.Fold(kBytes - (1 << 20));
  auto* words = reinterpret_cast<i16*>(block.data());
  words[kMostWords - 1] = words[kMostWords] = 7;
  EXPECT_EQ(sh::Zero_16s(words, kMostWords), StatusOk);
  EXPECT_EQ(words[kMostWords - 1], 0);
  EXPECT_EQ(words[kMostWords], 7);
}

}  // namespace
}  // namespace vesk::test

#endif
