// The arithmetic of the trilinear resize: how each pass blends tap a with tap b, given b's weight w. Every blend takes
// scalars or vectors alike.
#pragma once

#include <type_traits>

#include "platform/lanes.h"
#include "volume/resize/columns.h"

namespace vesk {

// For 16u and 32f: doubles, rounded to float between the axes. Cached rows are read often, and hold that float as a
// double.
template <class T>
struct LinearBlend {
  using Weight = f64;
  using RowSample = f64;
  using PlaneSample = f32;
  using Scalar = f64;

  static Weight Weigh(f64 fraction) { return RoundToFloat(fraction); }

  template <class Out, class Formula>
  static void Compute(Out* out, AxisSpan span, Formula formula) {
    ComputeFloating(out, span, formula);
  }

  // The interior: from source to row, from rows to plane, and from rows or planes to the destination.
  static constexpr auto kToVoxel = [](auto a, auto b, auto w) { return a + (b - a) * w; };
  static constexpr auto kToPlane = kToVoxel;
  static constexpr auto kToRow = [](auto a, auto b, auto w) { return RoundToFloat(kToVoxel(a, b, w)); };

  // The border: from source to destination, from source to plane, and from planes to the destination.
  static constexpr auto kClamped = kToVoxel;
  static constexpr auto kBorder = [](auto a, auto b, auto w) { return w * b + (1 - w) * a; };
  static constexpr auto kZBorder = [](auto a, auto b, f64 w) {
    return b * w + a * (std::is_same_v<T, u16> ? RoundToFloat(1 - w) : 1 - w);
  };
};

// ---- Fixed point: weights have 14 fraction bits, and the samples of the interior 6.

constexpr i32 kWeightBits = 14, kSampleBits = 6;

// a + (b - a) * w, rounded down and rounded half up.
inline i32 BlendDown(i32 a, i32 b, i32 w) { return a + ((b - a) * w >> kWeightBits); }
inline i32 BlendRounded(i32 a, i32 b, i32 w) { return a + (((b - a) * w + (1 << (kWeightBits - 1))) >> kWeightBits); }

// Doubling both factors makes the product's high half the quotient. They are negated too, since twice a weight of 1
// fits 16 bits only as a negative number.
inline I16x8 BlendDown(I16x8 a, I16x8 b, I16x8 w) { return a + MultiplyHigh((a - b) * 2, w * -2); }
inline I16x8 BlendRounded(I16x8 a, I16x8 b, I16x8 w) {
  const U16x8 fraction = std::bit_cast<U16x8>((a - b) * 2) * std::bit_cast<U16x8>(w * -2);
  return BlendDown(a, b, w) + std::bit_cast<I16x8>(fraction >> 15);
}

inline I16x8 BlendDown(I16x8 a, I16x8 b, i16 w) { return BlendDown(a, b, I16x8{} + w); }
inline I16x8 BlendRounded(I16x8 a, I16x8 b, i16 w) { return BlendRounded(a, b, I16x8{} + w); }

// For 8u. The border has no fraction bits: it is rounded to whole values after each axis.
template <>
struct LinearBlend<u8> {
  using Weight = i16;
  using RowSample = i16;
  using PlaneSample = i16;
  using Scalar = i32;

  static Weight Weigh(f64 fraction) {
    // A weight that rounding left a hair below an integer counts as that integer.
    constexpr f64 kWeightBias = 1e-7;
    return static_cast<Weight>(fraction * (1 << kWeightBits) + kWeightBias);
  }

  template <class Out, class Formula>
  static void Compute(Out* out, AxisSpan span, Formula formula) {
    ComputeFixed(out, span, formula);
  }

  static constexpr auto kToVoxel = [](auto a, auto b, auto w) {
    return (BlendDown(a, b, w) + (1 << (kSampleBits - 1))) >> kSampleBits;
  };
  static constexpr auto kToPlane = [](auto a, auto b, auto w) { return BlendRounded(a, b, w); };
  static constexpr auto kToRow = [](auto a, auto b, auto w) {
    return BlendRounded(a << kSampleBits, b << kSampleBits, w);
  };

  static constexpr auto kClamped = kToPlane;
  static constexpr auto kBorder = kToPlane;
  static constexpr auto kZBorder = kToPlane;
};

}  // namespace vesk
