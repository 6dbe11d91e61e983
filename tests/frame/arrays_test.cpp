#include "frame/arrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

#include "tests/support/guarded.h"
#include "tests/support/random.h"

namespace vesk::test {
namespace {

std::vector<u32> SortedBits(const std::vector<f32>& values) {
  std::vector<u32> bits;
  for (f32 value : values) bits.push_back(std::bit_cast<u32>(value));
  std::sort(bits.begin(), bits.end());
  return bits;
}

// Sorts between guard pages, and checks that the result holds the same elements.
std::vector<f32> Sorted(const std::vector<f32>& values, Flush flush) {
  const Guarded<f32> array(values, flush);
  EXPECT_EQ(SortAscend_32f_I(array.data(), static_cast<i32>(array.size())), StatusOk);
  EXPECT_EQ(SortedBits(array.Values()), SortedBits(values));
  return array.Values();
}

TEST(Arrays, PointersAreCheckedBeforeCounts) {
  f32 word = 7;
  EXPECT_EQ(Copy_32s(nullptr, &word, 0), StatusNullPointer);
  EXPECT_EQ(Copy_32s(&word, nullptr, 0), StatusNullPointer);
  EXPECT_EQ(Zero_32s(nullptr, 0), StatusNullPointer);
  EXPECT_EQ(SortAscend_32f_I(nullptr, 0), StatusNullPointer);
  for (i32 count : {0, -1, 1 << 29, (1 << 30) + 1}) {
    EXPECT_EQ(Copy_32s(&word, &word, count), StatusBadSize) << count;
    EXPECT_EQ(Zero_32s(&word, count), StatusBadSize) << count;
    EXPECT_EQ(SortAscend_32f_I(&word, count), StatusBadSize) << count;
  }
  ZeroBytes(&word, -1);
  EXPECT_EQ(word, 7);
}

TEST(Arrays, CopyAndZeroTouchExactlyTheirWords) {
  std::vector<i32> words = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(Copy_32s(&words[1], &words[0], 2), StatusOk);
  EXPECT_EQ(Zero_32s(&words[3], 2), StatusOk);
  EXPECT_EQ(words, (std::vector<i32>{2, 3, 3, 0, 0, 6}));
}

TEST(Arrays, DotProductKeepsDoublePrecisionUntilTheEnd) {
  const f32 a[] = {1e8F, 1, -1e8F};
  const f32 b[] = {1, 1, 1};
  f32 result = -1;
  DotProdKernel_32f(a, b, 3, &result);
  EXPECT_EQ(result, 1);
  DotProdKernel_32f(a, b, 0, &result);
  EXPECT_EQ(result, 0);
}

TEST(Sort, OrdersEveryPattern) {
  Random random(1);
  const std::function<f64(i32, i32)> patterns[] = {
      [](i32, i32) { return 4; },
      [](i32 i, i32) { return i; },
      [](i32 i, i32) { return -i; },
      [](i32 i, i32 n) { return std::min(i, n - i); },
      [&](i32, i32) { return random.Int(-2, 2) * 0.0; },
      [&](i32, i32) { return random.Int(-3, 3); },
      [&](i32 i, i32) { return random.Double(-1, 1) * (i % 7 == 0 ? HUGE_VAL : 1); },
  };
  for (const auto& pattern : patterns) {
    for (i32 count : {1, 2, 9, 10, 11, 37, 320, 5000}) {
      std::vector<f32> values;
      for (i32 i = 0; i < count; ++i) values.push_back(static_cast<f32>(pattern(i, count)));
      values = Sorted(values, Flush::kEnd);
      EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << "pattern " << &pattern - patterns << ", " << count;
    }
  }
}

TEST(Sort, EndsAndStaysInsideWithNaN) {
  Random random(2);
  for (i32 round = 0; round < 200; ++round) {
    std::vector<f32> values = random.Floats(random.Int(1, 300), -1, 1);
    for (f32& value : values) value = random.Int(0, 199) <= round ? NAN : value;
    Sorted(values, round % 2 == 0 ? Flush::kEnd : Flush::kStart);
  }
}

}  // namespace
}  // namespace vesk::test
