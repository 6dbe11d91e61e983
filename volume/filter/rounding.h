// How eight sums become voxels: divided, rounded half to even and saturated. Each sum is first limited to a value that
// saturates anyway, so that its quotient fits 32 bits.
#pragma once

#include <array>
#include <cmath>

#include "platform/lanes.h"

namespace vesk {

inline f64 SaturatingSum(i32 divisor) { return 0x1p16 * std::abs(static_cast<f64>(divisor)); }

template <class V, class Scalar>
V LimitMagnitude(V v, Scalar limit) {
  return Max(Min(v, V{} + limit), V{} - limit);
}

// For the general path. A sum below the limit is exact in a double, and its quotient cannot be rounded onto a tie.
class DivideAndRound {
 public:
  explicit DivideAndRound(i32 divisor) : divisor_(divisor), limit_(SaturatingSum(divisor)) {}

  I16x8 operator()(const std::array<F64x2, 4>& sums) const {
    const auto quotient = [&](size_t pair) { return LimitMagnitude(sums[pair], limit_) / divisor_; };
    return SaturateToI16(Round(quotient(0), quotient(1)), Round(quotient(2), quotient(3)));
  }

  I16x8 operator()(I32x4 low, I32x4 high) const {
    return (*this)({WidenLow(low), WidenHigh(low), WidenLow(high), WidenHigh(high)});
  }

 private:
  f64 divisor_, limit_;
};

// For the fast path, which multiplies by the divisor's reciprocal as a float. The product is exact in a double, but one
// that lies so little beyond a tie that a float cannot tell goes to the even neighbour too. So the result is that of
// the two roundings which is nearer to zero.
class ScaleAndRound {
 public:
  explicit ScaleAndRound(i32 divisor)
      : scale_(static_cast<f32>(1.0 / divisor)), limit_(static_cast<f32>(SaturatingSum(divisor))) {}

  I16x8 operator()(F32x4 low, F32x4 high) const {
    low = LimitMagnitude(low, limit_);
    high = LimitMagnitude(high, limit_);
    const auto exactly = [&](F32x4 v) { return Round(WidenLow(v) * f64{scale_}, WidenHigh(v) * f64{scale_}); };
    const I16x8 asDouble = SaturateToI16(exactly(low), exactly(high));
    const I16x8 asFloat = SaturateToI16(Round(low * scale_), Round(high * scale_));
    return Max(Min(asDouble, asFloat), Min(Max(asDouble, asFloat), I16x8{}));
  }

 private:
  f32 scale_, limit_;
};

}  // namespace vesk
