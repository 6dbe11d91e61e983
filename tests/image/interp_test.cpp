#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "image/interp/point.h"
#include "tests/image/support.h"
#include "tests/support/bits.h"
#include "tests/support/random.h"

namespace vesk::test {
namespace {

constexpr f64 kInfinity = std::numeric_limits<f64>::infinity();

TEST(ImageInterp, ClampedTapsRepeatTheEdges) {
  EXPECT_EQ(ClampTaps4(0.99, 10), (std::array{0, 0, 1, 2}));
  EXPECT_EQ(ClampTaps4(2.9999999, 10), (std::array{2, 3, 4, 5}));
  EXPECT_EQ(ClampTaps4(2.9999998, 10), (std::array{1, 2, 3, 4}));
  EXPECT_EQ(ClampTaps4(9.0, 10), (std::array{8, 9, 9, 9}));
  EXPECT_EQ(ClampTaps6(0.5, 10), (std::array{0, 0, 0, 1, 2, 3}));
  EXPECT_EQ(ClampTaps6(9.0, 10), (std::array{7, 8, 9, 9, 9, 9}));
  EXPECT_EQ(ClampTaps6(kInt32Max - 1, kInt32Max).back(), kInt32Max - 1);
  // The first double that, with 1e-7 added, reaches 3, and the one before it.
  f64 turn = 3 - 1e-7;
  while (static_cast<i32>(turn + 1e-7) >= 3) turn = std::nextafter(turn, 0.0);
  while (static_cast<i32>(turn + 1e-7) < 3) turn = std::nextafter(turn, 4.0);
  EXPECT_EQ(ClampTaps4(turn, 10), (std::array{2, 3, 4, 5}));
  EXPECT_EQ(ClampTaps4(std::nextafter(turn, 0.0), 10), (std::array{1, 2, 3, 4}));
  EXPECT_EQ(ClampTaps6(turn, 10), (std::array{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ClampTaps6(std::nextafter(turn, 0.0), 10), (std::array{0, 1, 2, 3, 4, 5}));
}

TEST(ImageInterp, WorkedWeights) {
  EXPECT_EQ(CatmullRomWeights(0.5), (Weights<4>{-0.0625, 0.5625, 0.5625, -0.0625}));
  const Weights<4> lagrange = {0.0625, -0.3125, 0.9375, 0.3125};
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(LagrangeWeights(1.5)[k], lagrange[k], 1e-15);
  const Weights<6> lanczos = {0.030112, -0.133275, 0.892771, 0.271011, -0.067997, 0.007378};
  for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(LanczosWeights<f64>(-2.25)[k], lanczos[k], 1e-6);
  EXPECT_EQ(LanczosWeights<f32>(-3).front(), 0);
  EXPECT_EQ(LanczosWeights<f32>(-2).back(), 0);
}

// Each weight is held to the bits of its stated evaluation, and where the polynomials select a single tap they do so
// exactly.
TEST(ImageInterp, WeightsFollowTheirFormulas) {
  for (i32 node = -1; node <= 2; ++node) {
    Weights<4> selected = {};
    selected[node + 1] = 1;
    EXPECT_EQ(LagrangeWeights(node), selected) << "at " << node;
    EXPECT_EQ(LagrangeReference(node), selected) << "at " << node;
  }
  EXPECT_EQ(CatmullRomWeights(0), (Weights<4>{0, 1, 0, 0}));
  EXPECT_EQ(CatmullRomWeights(1), (Weights<4>{0, 0, 1, 0}));

  // Next to a node no weight is set: a few units of a double and of a float away, and each power of ten from 1e-3 to
  // 1e-14 away, 1e-9 among them, where a node test made in floats would find the node.
  std::vector<f64> near;
  for (const f64 node : {-1.0, 0.0, 1.0, 2.0}) {
    for (const f64 side : {-1.0, 1.0}) {
      for (f64 distance = 1e-3; distance > 1e-15; distance /= 10) near.push_back(node + side * distance);
      f64 wide = node;
      f32 narrow = static_cast<f32>(node);
      for (i32 units = 1; units <= 3; ++units) {
        wide = std::nextafter(wide, side * kInfinity);
        narrow = std::nextafter(narrow, static_cast<f32>(side * kInfinity));
        near.push_back(wide);
        near.push_back(narrow);
      }
    }
  }
  const auto expectStated = [](f64 t) {
    EXPECT_TRUE(SameBits(LagrangeWeights(t), LagrangeReference(t))) << "Lagrange at " << t;
    EXPECT_TRUE(SameBits(CatmullRomWeights(t), CatmullRomReference(t))) << "Catmull-Rom at " << t;
  };
  for (const f64 t : near) expectStated(t);

  Random random(11);
  for (i32 i = 0; i < 20000; ++i) {
    // The fractions arrive as floats, or as doubles for 64f images: the Lagrange ones from -1 to 2, the Catmull-Rom
    // ones from a hair below 0 to 1.
    expectStated(i % 2 ? random.Float(-1, 2) : random.Double(-1, 2));
    expectStated(i % 2 ? random.Float(-1e-7, 1) : random.Double(-1e-7, 1));
    if (HasFailure()) return;
    // Up to a hair above -2 for a point a hair below a whole number; down to -3 when the float rounds there.
    const f64 first = i % 2 ? random.Float(-3, -2 + 1e-7) : random.Double(-3, -2 + 1e-7);
    const std::array<f64, 6> wide = LanczosWeights<f64>(first), narrow = LanczosWeights<f32>(first);
    for (size_t k = 0; k < 6; ++k) {
      ASSERT_TRUE(SameBits(wide[k], LanczosReference(first, false)[k])) << "tap " << k << " at " << first;
      ASSERT_TRUE(SameBits(narrow[k], LanczosReference(first, true)[k])) << "tap " << k << " at " << first;
    }
  }
}

// The half is added in double, so the double just below a half rounds up with it: 0.5 - 2^-54 plus 0.5 is 1.
TEST(ImageInterp, IntegersSaturateAndRoundHalfAwayFromZero) {
  constexpr f64 kBelowHalf = 0.49999999999999994;
  for (auto [value, stored] : {std::pair{254.5, 255},
                               {318.75, 255},
                               {-63.75, 0},
                               {2.5, 3},
                               {2.49, 2},
                               {kBelowHalf, 1},
                               {0.25, 0},
                               {-0.5, 0},
                               {255.49, 255}}) {
    EXPECT_EQ(RoundTo<u8>(value), stored) << value;
  }
  // Zero and below round away from zero: the half is subtracted from -0.5 up to 0 as well.
  for (auto [value, stored] : {std::pair{2.5, 3},
                               {-2.5, -3},
                               {-0.4, 0},
                               {-32768.6, -32768},
                               {40000.0, 32767},
                               {-0.5, -1},
                               {-kBelowHalf, -1},
                               {-0.25, 0},
                               {0.5, 1},
                               {kBelowHalf, 1},
                               {0.0, 0},
                               {-0.0, 0},
                               {-32768.5, -32768},
                               {32767.4, 32767}}) {
    EXPECT_EQ(RoundTo<i16>(value), stored) << value;
  }
  EXPECT_EQ(RoundTo<u16>(65535.7), 65535);
  EXPECT_EQ(RoundTo<u16>(kBelowHalf), 1);
}

// A 32f result whose magnitude is below the smallest normal float, 2^-126, is stored as +0 by Catmull-Rom and Lanczos,
// the magnitude compared as a double before it is rounded; Lagrange only rounds, and 64f keeps every value.
TEST(ImageInterp, OnlyCatmullRomAndLanczosFlushTinyFloats) {
  constexpr struct {
    f64 value;
    u32 flushed, rounded;  // The stored bits.
  } kRows[] = {
      {0x1p-126, 0x00800000, 0x00800000},
      {-0x1p-126, 0x80800000, 0x80800000},
      {0x1.fffffffffffffp-127, 0, 0x00800000},  // The double just below, which rounds up to the bound.
      {-0x1.ffffffp-127, 0, 0x80800000},        // 2^-151 short of the bound, rounding to it too.
      {0x1.fffffcp-127, 0, 0x007FFFFF},         // The largest subnormal float.
      {0x1.0000000000001p-126, 0x00800000, 0x00800000},
      {0x1.000002p-126, 0x00800001, 0x00800001},
      {-0x1.000002p-126, 0x80800001, 0x80800001},
      {1e-39, 0, 0x000AE398},
      {-1e-39, 0, 0x800AE398},
      {0x1p-149, 0, 0x00000001},
      {-0.0, 0, 0x80000000},
      {1.2e-38, 0x0082AB1E, 0x0082AB1E},
      {1e-310, 0, 0},
      {-kInfinity, 0xFF800000, 0xFF800000},
  };
  for (const auto& [value, flushed, rounded] : kRows) {
    EXPECT_EQ(std::bit_cast<u32>(CatmullRomFilter::ToElement<f32>(value)), flushed) << value;
    EXPECT_EQ(std::bit_cast<u32>(LanczosFilter::ToElement<f32>(value)), flushed) << value;
    EXPECT_EQ(std::bit_cast<u32>(LagrangeFilter::ToElement<f32>(value)), rounded) << value;
    for (const f64 kept : {CatmullRomFilter::ToElement<f64>(value), LanczosFilter::ToElement<f64>(value),
                           LagrangeFilter::ToElement<f64>(value)}) {
      EXPECT_EQ(std::bit_cast<u64>(kept), std::bit_cast<u64>(value)) << value;
    }
  }
  // A NaN is no magnitude below the bound.
  EXPECT_TRUE(std::isnan(CatmullRomFilter::ToElement<f32>(std::numeric_limits<f64>::quiet_NaN())));
}

}  // namespace
}  // namespace vesk::test
