/*
 * Checks the 32-bit size arithmetic and the conversion from double to 32-bit integers at the edges
 * of their ranges.
 */
#include "frame/checked.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vesk::test {
namespace {

TEST(CheckedSize, OverflowSticksWhereSixtyFourBitsWouldWrap) {
  const CheckedSize largest = kInt32Max;
  EXPECT_TRUE(largest.Fits());
  // 46340 squared is 2147395600, and 88047 more is exactly 2^31 - 1.
  EXPECT_EQ((CheckedSize(46340) * 46340 + 88047).Value(), kInt32Max);
  EXPECT_FALSE((largest + 1).Fits());
  // The product is 2^64, which would wrap to 0 and make the sum a fitting 1.
  EXPECT_FALSE((CheckedSize(1 << 16) * (1 << 16) * (1 << 16) * (1 << 16) + 1).Fits());
}

TEST(TruncToInt32, GoesTowardZeroAndHasOneAnswerOutOfRange) {
  EXPECT_EQ(TruncToInt32(-1.9), -1);
  EXPECT_EQ(TruncToInt32(2147483647.9), kInt32Max);
  for (f64 value : {2147483648.0, -3e9, HUGE_VAL, std::nan("")}) EXPECT_EQ(TruncToInt32(value), kInt32Min) << value;
}

// The last values on either side whose truncation fits, and the first beyond them.
TEST(FitsInt32, HoldsBothEnds) {
  const f64 above = 2147483648.0, below = -2147483649.0;
  // The neighbour of 2^31 is about 2147483647.9999998, which truncates to 2^31 - 1.
  for (f64 value : {std::nextafter(above, 0), std::nextafter(below, 0), -0.0}) EXPECT_TRUE(FitsInt32(value)) << value;
  for (f64 value : {above, below, -HUGE_VAL, std::nan("")}) EXPECT_FALSE(FitsInt32(value)) << value;
}

}  // namespace
}  // namespace vesk::test
