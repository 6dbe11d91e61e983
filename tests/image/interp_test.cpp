#include <gtest/gtest.h>

#include "image/interp/point.h"
#include "tests/support/bits.h"

namespace vesk::test {
namespace {

TEST(ImageInterp, ClampedTapsRepeatTheEdges) {
  EXPECT_EQ(ClampTaps4(0.99, 10), (std::array{0, 0, 1, 2}));
  EXPECT_EQ(ClampTaps4(2.9999999, 10), (std::array{2, 3, 4, 5}));
  EXPECT_EQ(ClampTaps4(2.9999998, 10), (std::array{1, 2, 3, 4}));
  EXPECT_EQ(ClampTaps4(9.0, 10), (std::array{8, 9, 9, 9}));
  EXPECT_EQ(ClampTaps6(0.5, 10), (std::array{0, 0, 0, 1, 2, 3}));
  EXPECT_EQ(ClampTaps6(9.0, 10), (std::array{7, 8, 9, 9, 9, 9}));
  EXPECT_EQ(ClampTaps6(kInt32Max - 1, kInt32Max).back(), kInt32Max - 1);
}

TEST(ImageInterp, WorkedWeights) {
  // At each tap the cubic takes that tap alone, with no residue of the others.
  for (i32 tap = 0; tap < 4; ++tap) {
    Weights<4> alone = {};
    alone[tap] = 1;
    EXPECT_EQ(LagrangeWeights(tap - 1), alone) << tap;
  }
  EXPECT_EQ(CatmullRomWeights(0.5), (Weights<4>{-0.0625, 0.5625, 0.5625, -0.0625}));
  const Weights<4> lagrange = {0.0625, -0.3125, 0.9375, 0.3125};
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(LagrangeWeights(1.5)[k], lagrange[k], 1e-15);
  const Weights<6> lanczos = {0.030112, -0.133275, 0.892771, 0.271011, -0.067997, 0.007378};
  for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(LanczosWeights<f64>(-2.25)[k], lanczos[k], 1e-6);
  EXPECT_EQ(LanczosWeights<f32>(-3).front(), 0);
  EXPECT_EQ(LanczosWeights<f32>(-2).back(), 0);
}

TEST(ImageInterp, IntegersSaturateAndRoundHalfAwayFromZero) {
  for (auto [value, stored] : {std::pair{254.5, 255}, {318.75, 255}, {-63.75, 0}, {2.5, 3}, {2.49, 2}}) {
    EXPECT_EQ(RoundTo<u8>(value), stored) << value;
  }
  for (auto [value, stored] : {std::pair{2.5, 3}, {-2.5, -3}, {-0.4, 0}, {-32768.6, -32768}, {40000.0, 32767}}) {
    EXPECT_EQ(RoundTo<i16>(value), stored) << value;
  }
  EXPECT_EQ(RoundTo<u16>(65535.7), 65535);
}

TEST(ImageInterp, OnlyCatmullRomAndLanczosFlushTinyFloats) {
  EXPECT_EQ(LagrangeFilter::ToElement<f32>(1e-39), 1e-39F);
  EXPECT_TRUE(SameBits(CatmullRomFilter::ToElement<f32>(-1e-39), 0.0F));
  EXPECT_TRUE(SameBits(LanczosFilter::ToElement<f32>(1e-39), 0.0F));
  EXPECT_EQ(CatmullRomFilter::ToElement<f32>(0x1p-126), 0x1p-126F);
  EXPECT_EQ(CatmullRomFilter::ToElement<f64>(1e-310), 1e-310);
}

}  // namespace
}  // namespace vesk::test
