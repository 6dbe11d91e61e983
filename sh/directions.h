// The evaluators are written once, for a Float that is either one direction's f32 or an F32x4 of four directions, one
// in each lane. Both go through the same operations, so a value does not depend on its place in a batch.
#pragma once

#include <array>
#include <type_traits>

#include "frame/addressing.h"
#include "platform/lanes.h"

namespace vesk::sh {

constexpr int kLanes = 4;

// Two 16-byte vectors: a generic build compiles one 32-byte vector into much slower code.
struct F64x4 {
  F64x2 low, high;

  friend F64x4 operator+(F64x4 a, F64x4 b) { return {a.low + b.low, a.high + b.high}; }
  friend F64x4 operator-(F64x4 a, F64x4 b) { return {a.low - b.low, a.high - b.high}; }
  friend F64x4 operator*(F64x4 a, F64x4 b) { return {a.low * b.low, a.high * b.high}; }
  // For a number that all four lanes share.
  friend F64x4 operator+(F64x4 a, f64 b) { return {a.low + b, a.high + b}; }
  friend F64x4 operator*(f64 a, F64x4 b) { return {a * b.low, a * b.high}; }
  friend F64x4 operator*(F64x2 a, F64x4 b) { return {a * b.low, a * b.high}; }
};

inline f64 ToDouble(f32 v) { return v; }
inline F64x4 ToDouble(F32x4 v) { return {WidenLow(v), WidenHigh(v)}; }
inline f32 ToFloat(f64 v) { return static_cast<f32>(v); }
inline F32x4 ToFloat(F64x4 v) { return Narrow(v.low, v.high); }

template <class Float>
using Double = std::conditional_t<std::is_same_v<Float, f32>, f64, F64x4>;

template <class Float>
struct Direction {
  Float x, y, z;
};

// The caller's three arrays.
struct Directions {
  template <class Float>
  Direction<Float> At(ptrdiff_t i) const {
    return {Load<Float>(x + i), Load<Float>(y + i), Load<Float>(z + i)};
  }

  // How many of them go four at a time.
  ptrdiff_t InFours() const { return count - count % kLanes; }

  const f32 *x, *y, *z;
  ptrdiff_t count;
};

// From four values of four directions each, one vector for each direction.
inline std::array<F32x4, kLanes> Transpose(const F32x4* values) {
  const F32x4 low02 = InterleaveLow(values[0], values[2]), high02 = InterleaveHigh(values[0], values[2]);
  const F32x4 low13 = InterleaveLow(values[1], values[3]), high13 = InterleaveHigh(values[1], values[3]);
  return {InterleaveLow(low02, low13), InterleaveHigh(low02, low13), InterleaveLow(high02, high13),
          InterleaveHigh(high02, high13)};
}

// Writes `count` values of four directions, one direction after another.
[[gnu::always_inline]] inline void StoreByDirection(const F32x4* values, ptrdiff_t count, f32* dst) {
  // What is left over goes first: among all bands that is at most band 0, whose lanes are alike and need no shuffle.
  const ptrdiff_t leftOver = count % kLanes;
  for (ptrdiff_t k = 0; k < leftOver; ++k) {
    for (int lane = 0; lane < kLanes; ++lane) dst[lane * count + k] = values[k][lane];
  }
  for (ptrdiff_t k = leftOver; k < count; k += kLanes) {
    const auto rows = Transpose(values + k);
    for (int lane = 0; lane < kLanes; ++lane) Store(dst + lane * count + k, rows[lane]);
  }
}

}  // namespace vesk::sh
