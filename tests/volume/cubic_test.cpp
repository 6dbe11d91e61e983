#include "volume/cubic.h"

#include <gtest/gtest.h>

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
  // A distance of exactly 1 takes the outer polynomial, whose rounding leaves a residue.
  EXPECT_EQ(CubicWeight<CubicLagrange>(1), 0x1p-53);
}

TEST(ToElement, RoundsNearTiesUpAndSaturates) {
  EXPECT_EQ(ToElement<u8>(1.49999995), 2);
  EXPECT_EQ(ToElement<u8>(1.4999998), 1);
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
