/*
 * Checks the cubic weight functions and the conversion of f64 results to stored elements. The
 * weights are held first against textbook polynomials within a tolerance, then bit for bit against
 * `CubicKernel`, and last at the distances where their pieces meet. The conversion is pinned by
 * literal values in its scalar form, which then serves as the reference for the vector stores.
 */
#include "volume/cubic.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>

#include "frame/addressing.h"
#include "tests/support/guarded.h"
#include "tests/volume/cubic_forms.h"
#include "volume/element.h"

namespace vesk::test {
namespace {

// The cubic family in B and C, scaled by 6 until the final division. B = 1, C = 0 at d = 0 gives
// (6 - 2) / 6 = 2/3.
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
  // The step is a power of two, so `d` accumulates without rounding and lands on 1 and 2 exactly;
  // the distances past 2 must weigh 0.
  for (f64 d = 0; d < 2.5; d += 0.0625) {
    EXPECT_NEAR(CubicWeight<CubicLagrange>(d), LagrangeBasis(d), 1e-14) << d;
    EXPECT_NEAR(CubicWeight<CubicBSpline>(d), TwoParameterCubic(1, 0, d), 1e-14) << d;
    EXPECT_NEAR(CubicWeight<CubicCatmullRom>(d), TwoParameterCubic(0, 0.5, d), 1e-14) << d;
    EXPECT_NEAR(CubicWeight<CubicB05C03>(d), TwoParameterCubic(0.5, 0.3, d), 1e-14) << d;
  }
}

// Their bracketing fixes their roundings, so they must agree bit for bit with the pieces as the interface states them,
// at distances that are no binary fractions.
TEST(CubicKernels, RoundAsBracketed) {
  const std::array<std::pair<f64 (*)(f64), i32>, 4> kernels = {{{CubicWeight<CubicLagrange>, InterCubicLagrange},
                                                                {CubicWeight<CubicBSpline>, InterCubicBSpline},
                                                                {CubicWeight<CubicCatmullRom>, InterCubicCatmullRom},
                                                                {CubicWeight<CubicB05C03>, InterCubicB05C03}}};
  for (const auto& [kernel, code] : kernels) {
    for (i32 k = 0; k < 2000; ++k) {
      const f64 d = k * 0.001;
      ASSERT_EQ(kernel(d), CubicKernel(code, d)) << "code " << code << ", distance " << d;
    }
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
  // In the forms of `CubicKernel`, the inner Lagrange piece gives exactly 0 at 1, so the 2^-53
  // shows that the outer one ran.
  EXPECT_EQ(weights(1), (Weights{0x1p-53, 0.16666666666666663, 0, 0.08333333333333348}));
  // The outer pieces of Lagrange and of B = 0.5, C = 0.3 leave 2^-51 here.
  EXPECT_EQ(weights(2), (Weights{0, 0, 0, 0}));
  // The exact weight here is 2^-156 / 6, so what shows is rounding residue: the cutoff must not
  // come before 2.
  EXPECT_GT(CubicWeight<CubicBSpline>(std::nextafter(2.0, 0.0)), 0);
}

TEST(ToElement, RoundsNearTiesUpAndSaturates) {
  EXPECT_EQ(ToElement<u8>(1.49999995), 2);
  EXPECT_EQ(ToElement<u8>(1.4999998), 1);
  // Fractions from 0.4999999 on round up.
  EXPECT_EQ(ToElement<u8>(1.49999991), 2);
  EXPECT_EQ(ToElement<u8>(1.49999989), 1);
  // Floats near 65534 lie 2^-8 apart, so this pair is told apart only if the value stays a double
  // until it is rounded.
  EXPECT_EQ(ToElement<u16>(65534.49999991), 65535);
  EXPECT_EQ(ToElement<u16>(65534.49999989), 65534);
  EXPECT_EQ(ToElement<u8>(-3.2), 0);
  EXPECT_EQ(ToElement<u8>(255.6), 255);
  EXPECT_EQ(ToElement<u16>(70000), 65535);
}

template <class T, size_t kPairs>
void ExpectStoresWhatToElementGives() {
  // A call reads the first 2 * kPairs values, so `kPairs` may be at most 4. Only with 4 are the
  // last four reached: 32767.5 rounds to 32768, which a signed 16-bit step would clip.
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
