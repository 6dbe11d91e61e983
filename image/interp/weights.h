// The weights of the taps along one axis. Their bracketing is part of the result.
#pragma once

#include <array>

#include "platform/types.h"

namespace vesk {

template <size_t kTaps>
using Weights = std::array<f64, kTaps>;

// The cubic through the taps, which stand at t = -1, 0, 1 and 2. At each of them one weight is 1 and the others 0:
// the nested first weight alone misses, leaving 2^-54 at t = 1 and 2^-53 at t = 2, so it is set there.
inline Weights<4> LagrangeWeights(f64 t) {
  const f64 square = t * t;
  const f64 odd = square * t - t;
  const f64 first = ((t * (-1.0 / 6) + 0.5) * t - 1.0 / 3) * t;
  return {t == 1 || t == 2 ? 0.0 : first, 0.5 * odd + (1 - square), t + (t * -0.5 + 0.5) * t * t, odd * (1.0 / 6)};
}

// Keys' cubic convolution with a = -0.5, over the same taps.
inline Weights<4> CatmullRomWeights(f64 t) {
  const f64 square = t * t;
  const f64 cube = square * t;
  return {square - 0.5 * cube - 0.5 * t, 1.5 * cube - 2.5 * square + 1, 2 * square - 1.5 * cube + 0.5 * t,
          0.5 * cube - 0.5 * square};
}

// Three lobes, normalised to sum to 1. Tap k lies `first` + k from the point. The argument of the wide lobe, a third
// of that distance, is rounded to a Quotient: f32 or f64.
template <class Quotient>
Weights<6> LanczosWeights(f64 first);

// The sum of weights[k] * tap(k), in tap order.
template <size_t kTaps, class Tap>
f64 WeightedSum(const Weights<kTaps>& weights, Tap tap) {
  f64 sum = weights[0] * tap(0);
  for (i32 k = 1; k < i32{kTaps}; ++k) sum += weights[k] * tap(k);
  return sum;
}

// Weighs the samples tap(column, row) of a square window: each row first, then the column of their sums.
template <size_t kTaps, class Tap>
f64 SeparableSum(const Weights<kTaps>& wx, const Weights<kTaps>& wy, Tap tap) {
  return WeightedSum(wy, [&](i32 row) { return WeightedSum(wx, [&](i32 column) { return tap(column, row); }); });
}

}  // namespace vesk
