/*
 * Checks the copying, clearing, dot product and sorting of frame/arrays.h, down to the sign of a
 * zero. The sort tests go through Sorted, which runs the library's sort on a guarded copy and
 * compares the elements before and after as bit patterns. Where equal zeros make the order
 * ambiguous, SortByTheSteps supplies the expected array, so it and the library must take the same
 * steps.
 */
#include "frame/arrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

#include "tests/support/bits.h"
#include "tests/support/guarded.h"
#include "tests/support/random.h"

namespace vesk::test {
namespace {

// Bit patterns tell -0 from +0 and can be ordered even when the floats include NaN, which
// std::sort could not handle as floats.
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
  // 2^29 words are 2^31 bytes, the first size too large for 31 bits. 2^30 + 1 words are 2^32 + 4
  // bytes, which would wrap to a harmless-looking 4 in 32 bits.
  for (i32 count : {0, -1, 1 << 29, (1 << 30) + 1}) {
    EXPECT_EQ(Copy_32s(&word, &word, count), StatusBadSize) << count;
    EXPECT_EQ(Zero_32s(&word, count), StatusBadSize) << count;
    EXPECT_EQ(SortAscend_32f_I(&word, count), StatusBadSize) << count;
  }
  // A negative byte count must do nothing.
  ZeroBytes(&word, -1);
  EXPECT_EQ(word, 7);
}

TEST(Arrays, CopyAndZeroTouchExactlyTheirWords) {
  std::vector<i32> words = {1, 2, 3, 4, 5, 6};
  // Source and destination overlap by one word. Going upwards, words[1] is read before it is
  // overwritten, so 2 and 3 arrive intact.
  EXPECT_EQ(Copy_32s(&words[1], &words[0], 2), StatusOk);
  EXPECT_EQ(Zero_32s(&words[3], 2), StatusOk);
  EXPECT_EQ(words, (std::vector<i32>{2, 3, 3, 0, 0, 6}));
  EXPECT_EQ(Copy_32s(&words[5], &words[0], 1), StatusOk);
  EXPECT_EQ(Zero_32s(&words[5], 1), StatusOk);
  EXPECT_EQ(words, (std::vector<i32>{6, 3, 3, 0, 0, 0}));
}

// Byte by byte and upwards, so a copy onto the bytes just above its source repeats what it has already written.
TEST(Arrays, BytesGoInAscendingOrder) {
  u8 bytes[] = {1, 2, 3, 4, 5, 6, 7};
  // Each byte read is the one just written, so the first 1 spreads up to index 4. A copy that
  // allowed for overlap would leave 1, 1, 2, 3, 4 there.
  CopyBytes(&bytes[0], &bytes[1], 4);
  EXPECT_EQ(std::vector(bytes, bytes + 7), (std::vector<u8>{1, 1, 1, 1, 1, 6, 7}));
  CopyBytes(&bytes[5], &bytes[0], 1);
  ZeroBytes(&bytes[6], 1);
  CopyBytes(&bytes[1], &bytes[2], 0);
  ZeroBytes(&bytes[1], 0);
  EXPECT_EQ(std::vector(bytes, bytes + 7), (std::vector<u8>{6, 1, 1, 1, 1, 6, 0}));
}

TEST(Arrays, DotProductKeepsDoublePrecisionUntilTheEnd) {
  // Floats near 1e8 lie 8 apart, so a float sum would lose the 1 and end at 0.
  const f32 a[] = {1e8F, 1, -1e8F};
  const f32 b[] = {1, 1, 1};
  f32 result = -1;
  DotProdKernel_32f(a, b, 3, &result);
  EXPECT_EQ(result, 1);
  DotProdKernel_32f(a, b, 0, &result);
  EXPECT_EQ(result, 0);
}

// 1 + 2^60 is 2^60 in double precision, so only the sum in index order loses the 1. A product is not rounded to float:
// (1 + 2^-23)^2 keeps its 2^-46. A sum that starts from +0 turns
// a lone -0 into +0; a count below 1 gives +0 too. Every term counts, also a zero one against an infinite one, and a
// NaN in either array, first or last.
TEST(Arrays, DotProductAddsInIndexOrderFromPositiveZero) {
  constexpr f32 kInf = HUGE_VALF, kNaN = std::numeric_limits<f32>::quiet_NaN();
  const struct {
    std::vector<f32> a, b;
    i32 count;
    f32 result;
  } cases[] = {
      {{1, 0x1p30F, -0x1p30F}, {1, 0x1p30F, 0x1p30F}, 3, 0},
      {{0x1p30F, -0x1p30F, 1}, {0x1p30F, 0x1p30F, 1}, 3, 1},
      {{-0.0F}, {1}, 1, 0},
      {{-0.0F, 0}, {1, -1}, 2, 0},
      {{3, 5}, {-0.0F, 7}, 1, 0},
      {{3, 5}, {2, 7}, 1, 6},
      {{-1}, {2}, 0, 0},
      {{-1}, {2}, -1, 0},
      {{kInf, 1}, {0, 1}, 2, kNaN},
      {{1, 0}, {1, -kInf}, 2, kNaN},
      {{kInf, 1}, {1, -kInf}, 2, kNaN},
      {{kInf, 1}, {2, 1}, 2, kInf},
      {{kNaN, 1, 1}, {0, 1, 1}, 3, kNaN},
      {{1, 1, 0}, {1, 1, kNaN}, 3, kNaN},
      {{1, 1, kNaN}, {1, 1, 2}, 2, 2},
      {{0x1.000002p0F, -1}, {0x1.000002p0F, 0x1.000004p0F}, 2, 0x1p-46F},
  };
  for (const auto& c : cases) {
    // No case expects 5, so a kernel that leaves the result unwritten fails each one.
    f32 result = 5;
    DotProdKernel_32f(c.a.data(), c.b.data(), c.count, &result);
    EXPECT_TRUE(SameBits(result, c.result)) << "case " << &c - cases;
  }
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
    // Nine is the longest range that SortByTheSteps handles by selection; ten is the first that it
    // partitions.
    for (i32 count : {1, 2, 9, 10, 11, 37, 320, 5000}) {
      std::vector<f32> values;
      for (i32 i = 0; i < count; ++i) values.push_back(static_cast<f32>(pattern(i, count)));
      values = Sorted(values, Flush::kEnd);
      EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << "pattern " << &pattern - patterns << ", " << count;
    }
  }
}

// The sort's steps, as they are stated, apart from the library's. Zeros of the two signs compare equal, so only these
// steps decide where each sign ends up.
void SortByTheSteps(std::vector<f32>& a) {
  // Ranges still to be sorted, both ends included, last in first out.
  std::vector<std::pair<i32, i32>> pending;
  i32 lo = 0, hi = static_cast<i32>(a.size()) - 1;
  for (;;) {
    const i32 count = hi - lo + 1;
    if (count <= 9) {
      for (; hi > lo; --hi) {
        i32 largest = lo;
        // The strict comparison keeps the first of equal values. For {+0, -0} that is index 0,
        // which is then swapped to the end and gives {-0, +0}.
        for (i32 k = lo + 1; k <= hi; ++k) largest = a[k] > a[largest] ? k : largest;
        std::swap(a[largest], a[hi]);
      }
      if (pending.empty()) return;
      std::tie(lo, hi) = pending.back();
      pending.pop_back();
      continue;
    }
    const i32 mid = lo + (count >> 1);
    // Without NaN, these three steps leave a[lo] <= a[mid] <= a[hi]. Equal values are not swapped,
    // which matters for the signs of zeros.
    if (a[hi] < a[lo]) std::swap(a[hi], a[lo]);
    if (a[mid] > a[hi]) std::swap(a[mid], a[hi]);
    if (a[lo] > a[mid]) std::swap(a[lo], a[mid]);
    // Kept as a copy, because the swaps below may move the element at mid.
    const f32 pivot = a[mid];
    i32 i = lo + 1, j = hi;
    for (;;) {
      while (i < j && !(pivot < a[i])) ++i;
      if (i < j) {
        while (j > i && a[j] > pivot) --j;
      }
      // If the two have not met, a[i] is above the pivot and a[j] is not, so the pair belongs the
      // other way round.
      if (!(i < j)) break;
      std::swap(a[i++], a[j--]);
      if (!(i < j)) break;
    }
    while (i > lo && !(a[i] < pivot)) --i;
    while (j < hi && !(pivot < a[j])) ++j;
    // The larger part waits; a part of one element is dropped.
    if (i - lo < hi - j) {
      // The parts are now lo to i and j to hi; elements between them equal the pivot and are
      // already in place.
      if (i == lo) {
        lo = j;
      } else {
        // Going on with the smaller part keeps the list of pending ranges short.
        pending.emplace_back(j, hi);
        hi = i;
      }
    } else if (j == hi) {
      // Ten equal values arrive here with i at lo and j at hi, so the range shrinks to one element
      // and is done.
      hi = i;
    } else {
      pending.emplace_back(lo, i);
      lo = j;
    }
  }
}

TEST(Sort, PlacesEachZeroWhereItsStepsSay) {
  std::vector<f32> pair = {0.0F, -0.0F};
  EXPECT_TRUE(SameBits(Sorted(pair, Flush::kEnd), {-0.0F, 0.0F}));
  Random random(3);
  const f32 mostlyZeros[] = {0.0F, -0.0F, 0.0F, -0.0F, 0.0F, -0.0F, 1, -1, 2, -HUGE_VALF};
  for (const i32 count : {2, 3, 8, 9, 10, 11, 12, 19, 20, 21, 40, 41, 100, 320, 1000, 5000}) {
    for (int round = 0; round < 20; ++round) {
      std::vector<f32> values;
      for (i32 i = 0; i < count; ++i) values.push_back(random.Pick(mostlyZeros));
      std::vector<f32> expected = values;
      SortByTheSteps(expected);
      EXPECT_TRUE(SameBits(Sorted(values, Flush::kStart), expected)) << count << " values, round " << round;
    }
  }
}

TEST(Sort, EndsAndStaysInsideWithNaN) {
  Random random(2);
  for (i32 round = 0; round < 200; ++round) {
    std::vector<f32> values = random.Floats(random.Int(1, 300), -1, 1);
    // The share of NaN grows with the round, from about one value in 200 to all of them in the
    // last.
    for (f32& value : values) value = random.Int(0, 199) <= round ? NAN : value;
    // No order is expected, since comparisons with NaN are false; Sorted still checks the status
    // and the elements.
    Sorted(values, round % 2 == 0 ? Flush::kEnd : Flush::kStart);
  }
}

}  // namespace
}  // namespace vesk::test
