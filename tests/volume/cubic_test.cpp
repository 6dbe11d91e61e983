#include "volume/cubic.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "frame/addressing.h"
#include "tests/support/guarded.h"
#include "volume/element.h"

namespace vesk::test {
namespace {

f64 TwoParameterCubic(f64 b, f64 c, f64 d) {
  if (d >= 2) return 0;
  if (d < 1) return ((12 - 9 * b - 6 * c) * d * d * d + (-18 + 12 * b + 6 * c) * d * d + (6 - 2 * b)) / 6;
  return ((-b - 6 * c) * d * d * d + (6 * b + 30 * c) * d * d + (-12 * b - 48 * c) * d + (8 * b + 24 * c)) / 6;
}

f64 LagrangeBasis(f64 d) {
  if (d >= 2) return 0;
  return d < 1 ? (d + 1) * (d - 1) * (d - 2) / 2 : -(d - 1) * (d - 2) * (d - 3) / 6;
}

TEST(CubicKernels, MatchTheirDefinitions) {
  for (f64 d = 0; d < 2.5; d += 0.0625) {
    EXPECT_NEAR(CubicWeight<CubicLagrange>(d), LagrangeBasis(d), 1e-14) << d;
    EXPECT_NEAR(CubicWeight<CubicBSpline>(d), TwoParameterCubic(1, 0, d), 1e-14) << d;
    EXPECT_NEAR(CubicWeight<CubicCatmullRom>(d), TwoParameterCubic(0, 0.5, d), 1e-14) << d;
    EXPECT_NEAR(CubicWeight<CubicB05C03>(d), TwoParameterCubic(0.5, 0.3, d), 1e-14) << d;
  }
}

// Their bracketing fixes their roundings. Worked in double from the forms as bracketed, constants as written:
//   Lagrange        a ((0.5 a a - a) - 0.5) + 1                      a ((-1/6 a a + a) - 11/6) + 1
//   B-spline        a (0.5 a a - a) + 2/3                            ((4/3 - a) - a) + (-1/6 a a + a) a
//   Catmull-Rom     a ((1.5 a - 2.5) a) + 1                          a ((-0.5 a + 2.5) a - 4) + 2
//   B 0.5, C 0.3    a ((0.95 a - 1.7) a) + 5/6                       a ((-23/60 a + 2) a - 3.4) + 28/15
TEST(CubicKernels, RoundAsBracketed) {
  const struct {
    f64 d;
    std::array<f64, 4> weights;
  } cases[] = {
      {0.1, {0.9405, 0.6571666666666667, 0.9765, 0.8172833333333334}},
      {0.3, {0.7735000000000001, 0.5901666666666666, 0.8155, 0.7059833333333334}},
      {0.7, {0.3315, 0.3481666666666667, 0.2895, 0.3261833333333334}},
      {1.1, {-0.02849999999999997, 0.12149999999999994, -0.0405000000000002, 0.03644999999999987}},
      {1.3, {-0.059499999999999886, 0.05716666666666659, -0.07349999999999968, -0.015516666666666623}},
      {1.9, {-0.016499999999999737, 0.00016666666666642627, -0.0045000000000001705, -0.0026166666666669336}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CubicWeight<CubicLagrange>(c.d), c.weights[0]) << c.d;
    EXPECT_EQ(CubicWeight<CubicBSpline>(c.d), c.weights[1]) << c.d;
    EXPECT_EQ(CubicWeight<CubicCatmullRom>(c.d), c.weights[2]) << c.d;
    EXPECT_EQ(CubicWeight<CubicB05C03>(c.d), c.weights[3]) << c.d;
  }
}

// A distance of exactly 1 takes the outer polynomial, and one of 2 is beyond both. Each piece's rounding shows.
TEST(CubicKernels, ChangePiecesAt1And2) {
  using Weights = std::array<f64, 4>;
  const auto weights = [](f64 d) {
    return Weights{CubicWeight<CubicLagrange>(d), CubicWeight<CubicBSpline>(d), CubicWeight<CubicCatmullRom>(d),
                   CubicWeight<CubicB05C03>(d)};
  };
  EXPECT_EQ(weights(0), (Weights{1, 0.6666666666666666, 1, 0.8333333333333334}));
  EXPECT_EQ(weights(1), (Weights{0x1p-53, 0.16666666666666663, 0, 0.08333333333333348}));
  // The outer pieces of Lagrange and of B = 0.5, C = 0.3 leave 2^-51 here.
  EXPECT_EQ(weights(2), (Weights{0, 0, 0, 0}));
  EXPECT_GT(CubicWeight<CubicBSpline>(std::nextafter(2.0, 0.0)), 0);
}

TEST(ToElement, RoundsNearTiesUpAndSaturates) {
  EXPECT_EQ(ToElement<u8>(1.49999995), 2);
  EXPECT_EQ(ToElement<u8>(1.4999998), 1);
  // Fractions from 0.4999999 on round up.
  EXPECT_EQ(ToElement<u8>(1.49999991), 2);
  EXPECT_EQ(ToElement<u8>(1.49999989), 1);
  EXPECT_EQ(ToElement<u16>(65534.49999991), 65535);
  EXPECT_EQ(ToElement<u16>(65534.49999989), 65534);
  EXPECT_EQ(ToElement<u8>(-3.2), 0);
  EXPECT_EQ(ToElement<u8>(255.6), 255);
  EXPECT_EQ(ToElement<u16>(70000), 65535);
}

template <class T, size_t kPairs>
void ExpectStoresWhatToElementGives() {
  const std::vector<f64> values = {1.49999995, 1.4999998, -3.2, 255.6, 70000, 32767.5, -40000, 65534.6};
  const auto lanes = Load<std::array<F64x2, kPairs>>(values.data());
  Guarded<T> stored(2 * kPairs);
  StoreElements(stored.data(), lanes);
  for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i], ToElement<T>(values[i])) << i;
}

TEST(StoreElements, AgreesWithToElement) {
  ExpectStoresWhatToElementGives<u8, 2>();
  ExpectStoresWhatToElementGives<u8, 4>();
  ExpectStoresWhatToElementGives<u16, 1>();
  ExpectStoresWhatToElementGives<u16, 4>();
  ExpectStoresWhatToElementGives<f32, 2>();
  ExpectStoresWhatToElementGives<f32, 4>();
}

}  // namespace
}  // namespace vesk::test
