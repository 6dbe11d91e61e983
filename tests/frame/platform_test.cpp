// The vector helpers, the underflow guard and the snap of a position to its sample, against what their comments state.
// A portable build takes the twin of each intrinsic, so the same expectations hold both.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "frame/snap.h"
#include "platform/lanes.h"
#include "platform/underflow_guard.h"
#include "tests/support/bits.h"

#ifdef __SSE__
#include <xmmintrin.h>
#endif

namespace vesk::test {
namespace {

constexpr i32 kMin = std::numeric_limits<i32>::min(), kMax = std::numeric_limits<i32>::max();

template <class V>
std::vector<std::decay_t<decltype(V{}[0])>> Lanes(V v) {
  std::vector<std::decay_t<decltype(V{}[0])>> lanes;
  for (size_t i = 0; i < sizeof v / sizeof v[0]; ++i) lanes.push_back(v[i]);
  return lanes;
}

using Ints = std::vector<i32>;

// Ties go to the even neighbour, in both precisions; truncation goes toward zero. Each lane has its own case.
TEST(Lanes, RoundHalfToEvenAndTruncateTowardZero) {
  EXPECT_EQ(Lanes(Round(F64x2{0.5, 1.5}, F64x2{-2.5, 2147483646.5})), (Ints{0, 2, -2, 2147483646}));
  EXPECT_EQ(Lanes(Round(F64x2{-0.5000001, 3.5}, F64x2{-2147483648.0, 2147483647.0})), (Ints{-1, 4, kMin, kMax}));
  EXPECT_EQ(Lanes(Round(F32x4{-0.5F, 3.5F, -1.5F, 0x1.FFFFFEp22F})), (Ints{0, 4, -2, 8388608}));
  EXPECT_EQ(Lanes(Round(F32x4{16777215, -2.4999998F, 0x1.000002p24F, 0.49999997F})), (Ints{16777215, -2, 16777218, 0}));
  EXPECT_EQ(Lanes(Truncate(F64x2{-1.9, 2.9}, F64x2{-0.99, 2147483647.9})), (Ints{-1, 2, 0, kMax}));
  EXPECT_EQ(Lanes(Truncate(F64x2{-2147483648.9, 0.5}, F64x2{-0.0, 1e-300})), (Ints{kMin, 0, 0, 0}));
}

// Each end of each range, in each lane.
TEST(Lanes, SaturateAtBothEnds) {
  EXPECT_EQ(Lanes(SaturateToI16(I32x4{-32769, -32768, 32767, 32768}, I32x4{kMin, kMax, 0, -1})),
            (std::vector<i16>{-32768, -32768, 32767, 32767, -32768, 32767, 0, -1}));
  EXPECT_EQ(Lanes(SaturateToU8(I16x8{-1, 0, 255, 256, -32768, 32767, 1, 128}, I16x8{254, -2, 300, 7, 0, 0, 0, 255})),
            (std::vector<u8>{0, 0, 255, 255, 0, 255, 1, 128, 254, 0, 255, 7, 0, 0, 0, 255}));
  EXPECT_EQ(Lanes(SaturateToU16(I32x4{-1, 0, 65535, 65536}, I32x4{kMin + 0x8000, kMax, 32768, 32767})),
            (std::vector<u16>{0, 0, 65535, 65535, 0, 65535, 32768, 32767}));
}

// The upper halves are floored, and a sum of two pairs may reach 2^31.
TEST(Lanes, MultiplyHighAndPairs) {
  EXPECT_EQ(Lanes(MultiplyHigh(I16x8{-32768, 32767, -1, 1, 300, -300, 256, 0},
                               I16x8{-32768, 32767, -1, 1, 300, 300, 256, 5})),
            (std::vector<i16>{16384, 16383, 0, 0, 1, -2, 1, 0}));
  EXPECT_EQ(Lanes(MultiplyAddPairs(I16x8{-32768, -32768, 32767, 32767, -1, 2, 3, -4},
                                   I16x8{-32768, -32768, 32767, 32767, 5, 6, 7, 8})),
            (std::vector<u32>{0x80000000U, 2147352578U, 7, 0xFFFFFFF5U}));
}

// Narrowing rounds each lane once, ties to even; widening and splatting keep every value, -0 included.
TEST(Lanes, ConvertLaneByLane) {
  const F32x4 narrow = Narrow(F64x2{1 + 0x1p-24, 1 + 0x3p-24}, F64x2{-1e300, -1e-50});
  EXPECT_TRUE(SameBits(Lanes(narrow), {1, 1 + 0x1p-22F, -HUGE_VALF, -0.0F}));
  EXPECT_TRUE(SameBits(Lanes(RoundToFloat(F64x2{1 + 0x1p-24, 0.1})), {1.0, f64{0.1F}}));
  EXPECT_EQ(RoundToFloat(1 + 0x3p-24), 1 + 0x1p-22);
  const F32x4 four = {-0.0F, 0x1.000002p0F, 3e38F, -5};
  EXPECT_TRUE(SameBits(Lanes(WidenLow(four)), {-0.0, f64{0x1.000002p0F}}));
  EXPECT_TRUE(SameBits(Lanes(WidenHigh(four)), {3e38F, -5.0}));
  EXPECT_EQ(Lanes(WidenLow(I32x4{kMin, kMax, 3, 4})), (std::vector<f64>{kMin, kMax}));
  EXPECT_EQ(Lanes(WidenHigh(I32x4{1, 2, kMin, -7})), (std::vector<f64>{kMin, -7}));
  EXPECT_TRUE(SameBits(Lanes(Splat<F32x4>(-0.0F)), {-0.0F, -0.0F, -0.0F, -0.0F}));
  EXPECT_TRUE(SameBits(Lanes(Splat<F64x2>(-0.0)), {-0.0, -0.0}));
}

TEST(Lanes, LoadAndInterleave) {
  const f32 memory[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(Lanes(LoadLow<F32x4, 4>(memory + 1)), (std::vector<f32>{2, 0, 0, 0}));
  EXPECT_EQ(Lanes(LoadLow<F32x4, 8>(memory + 1)), (std::vector<f32>{2, 3, 0, 0}));
  EXPECT_EQ(Lanes(LoadLow<F32x4, 16>(memory + 1)), (std::vector<f32>{2, 3, 4, 5}));
  const F32x4 a = {0, 1, 2, 3}, b = {4, 5, 6, 7};
  EXPECT_EQ(Lanes(InterleaveLow(a, b)), (std::vector<f32>{0, 4, 1, 5}));
  EXPECT_EQ(Lanes(InterleaveHigh(a, b)), (std::vector<f32>{2, 6, 3, 7}));
  const I16x8 c = {0, 1, 2, 3, 4, 5, 6, 7}, d = {10, 11, 12, 13, 14, 15, 16, 17};
  EXPECT_EQ(Lanes(InterleaveLow(c, d)), (std::vector<i16>{0, 10, 1, 11, 2, 12, 3, 13}));
  EXPECT_EQ(Lanes(InterleaveHigh(c, d)), (std::vector<i16>{4, 14, 5, 15, 6, 16, 7, 17}));
}

// With a NaN on either side, or zeros of both signs, the second operand comes out.
TEST(Lanes, MinAndMaxGiveTheSecondWhereTheyCannotOrder) {
  constexpr f64 kNaN = std::numeric_limits<f64>::quiet_NaN();
  const struct {
    f64 a, b, min, max;
  } cases[] = {{1, 2, 1, 2},    {2, 1, 1, 2},          {-0.0, 0.0, 0.0, 0.0},          {0.0, -0.0, -0.0, -0.0},
               {kNaN, 1, 1, 1}, {1, kNaN, kNaN, kNaN}, {-HUGE_VAL, -1, -HUGE_VAL, -1}, {3, 3, 3, 3}};
  for (const auto& c : cases) {
    EXPECT_TRUE(SameBits(Min(c.a, c.b), c.min) && SameBits(Max(c.a, c.b), c.max)) << "case " << &c - cases;
    const F64x2 a = {c.a, c.b}, b = {c.b, c.a};
    EXPECT_TRUE(SameBits(Min(a, b)[0], c.min) && SameBits(Max(a, b)[0], c.max)) << "case " << &c - cases;
    EXPECT_TRUE(SameBits(Min(b, a)[1], c.min) && SameBits(Max(b, a)[1], c.max)) << "case " << &c - cases;
  }
}

TEST(Lanes, MasksChooseLaneByLane) {
  for (u32 bits = 0; bits < 8; ++bits) {
    const Mask64x2 mask = LaneMask(bits);
    EXPECT_EQ(LaneBits(mask), bits & 3) << bits;
    EXPECT_EQ(Lanes(Select(mask, F64x2{1, 2}, F64x2{3, 4})),
              (std::vector<f64>{bits & 1 ? 1.0 : 3.0, bits & 2 ? 2.0 : 4.0}))
        << bits;
    EXPECT_EQ(LaneBits(Both(mask, LaneMask(2))), bits & 2) << bits;
    EXPECT_EQ(LaneBits(Not(mask)), ~bits & 3) << bits;
  }
  EXPECT_EQ(Select(true, 1.0, 2.0), 1.0);
  EXPECT_EQ(Select(false, 1.0, 2.0), 2.0);
  EXPECT_TRUE(Both(true, true) && !Both(true, false) && !Both(false, true) && Either(false, true) &&
              !Either(false, false));
}

// Less than 1e-7 below an integer counts as that integer: the double nearest to 1e-7, added in double precision. The
// float nearest to 1e-7 lies about 1.2e-15 above it.
TEST(Snap, APositionJustBelowAnIntegerTakesIt) {
  const struct {
    f64 position;
    i32 base;
  } cases[] = {{3 - 0.99e-7, 3},
               {3 - 1.000000005e-7, 2},
               {3 - 1.01e-7, 2},
               {0.5, 0},
               {-0.5e-7, 0},
               {-0.99, 0},
               {2147483646.9999995, 2147483646},
               {16777216 - 0.5e-7, 16777216},
               {16777217 - 2e-7, 16777216},
               {1 - 1.000000005e-7, 0}};
  for (const auto& c : cases) EXPECT_EQ(BaseIndex(c.position), c.base) << c.position;
}

#ifdef __SSE__
// The guard masks underflow inside, and at its end puts back the caller's underflow mask and flag; whatever the scope
// did to the other bits, rounding mode and other flags alike, stays.
TEST(UnderflowGuard, PutsBackOnlyTheUnderflowMaskAndFlag) {
  constexpr u32 kFlag = _MM_EXCEPT_UNDERFLOW, kMask = _MM_MASK_UNDERFLOW;
  constexpr u32 kOthers = _MM_EXCEPT_INEXACT | _MM_ROUND_TOWARD_ZERO;
  const u32 usual = _mm_getcsr();
  for (const u32 state : {0U, kFlag, kMask, kFlag | kMask}) {
    for (const u32 left : {0U, kFlag, kFlag | kMask}) {
      const u32 before = (usual & ~(kFlag | kMask | kOthers)) | state;
      _mm_setcsr(before);
      u32 inside = 0, after = 0;
      {
        const UnderflowGuard guard;
        inside = _mm_getcsr();
        _mm_setcsr((inside & ~(kFlag | kMask)) | left | kOthers);
      }
      after = _mm_getcsr();
      _mm_setcsr(usual);
      EXPECT_EQ(inside, before | kMask) << state << ", " << left;
      EXPECT_EQ(after, before | kOthers) << state << ", " << left;
    }
  }
}
#endif

}  // namespace
}  // namespace vesk::test
