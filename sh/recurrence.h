// The basis by its three-term recurrence over the bands. Each value is formed in double precision from the floats of
// the two bands before it, with the products grouped as written here, and rounded once.
#pragma once

#include <algorithm>

#include "sh/bands.h"
#include "sh/basis.h"
#include "sh/directions.h"
#include "sh/state.h"

namespace vesk::sh {

// The record's factors, widened once for all the directions of a call.
class WideFactors {
 public:
  WideFactors(const StoredFactors& stored, int lastBand) {
    for (int i = 0; i < FactorCount(std::min(lastBand, 1)); ++i) seeds_[i] = stored.Seed(i);
    for (int i = kSeeds; i < FactorCount(lastBand); ++i) {
      z_[i] = Splat<F64x2>(stored.Z(i));
      prev_[i] = Splat<F64x2>(stored.Prev(i));
    }
  }

  f32 Seed(int i) const { return seeds_[i]; }
  F64x2 Z(int i) const { return z_[i]; }
  F64x2 Prev(int i) const { return prev_[i]; }

 private:
  static constexpr int kSeeds = FactorCount(1);

  f32 seeds_[kSeeds];
  F64x2 z_[FactorCount(kMaxBand)], prev_[FactorCount(kMaxBand)];
};

// Writes the values of band l, from 2 on, behind those of the lower bands.
template <class Float, class Factors>
[[gnu::always_inline]] inline void RecurBand(const Factors& factors, const Direction<Double<Float>>& direction, int l,
                                             Float* values) {
  // Each points at order 0.
  Float* band = values + ValueIndex(l, 0);
  const Float* last = values + ValueIndex(l - 1, 0);
  const Float* before = values + ValueIndex(l - 2, 0);
  const auto a = [&](int m) { return factors.Z(FactorIndex(l, m)); };
  const auto b = [&](int m) { return factors.Prev(FactorIndex(l, m)); };
  const auto& [x, y, z] = direction;

  const Double<Float> u = ToDouble(last[l - 1]), v = ToDouble(last[1 - l]);
  band[l] = ToFloat(a(l) * (u * x - v * y));
  band[-l] = ToFloat(a(l) * (u * y + v * x));
  band[l - 1] = ToFloat(a(l - 1) * z * u);
  band[1 - l] = ToFloat(a(l - 1) * z * v);
  band[0] = ToFloat(a(0) * z * ToDouble(last[0]) + b(0) * ToDouble(before[0]));
  for (int m = 1; m <= l - 2; ++m) {
    const auto az = a(m) * z;
    const auto bm = b(m);
    band[m] = ToFloat(az * ToDouble(last[m]) + bm * ToDouble(before[m]));
    band[-m] = ToFloat(az * ToDouble(last[-m]) + bm * ToDouble(before[-m]));
  }
}

// Writes the values of bands 0 to lastBand.
template <class Float, class Factors, class Band>
[[gnu::always_inline]] inline void Recur(const Factors& factors, const Direction<Float>& direction, Band lastBand,
                                         Float* values) {
  values[0] = Splat<Float>(factors.Seed(0));
  if (lastBand == 0) return;
  // A lone product of two floats is the same in either precision.
  values[ValueIndex(1, -1)] = factors.Seed(FactorIndex(1, 1)) * direction.y;
  values[ValueIndex(1, 0)] = factors.Seed(FactorIndex(1, 0)) * direction.z;
  values[ValueIndex(1, 1)] = factors.Seed(FactorIndex(1, 1)) * direction.x;

  const Direction<Double<Float>> wide = {ToDouble(direction.x), ToDouble(direction.y), ToDouble(direction.z)};
  const auto step = [&](int l) __attribute__((always_inline)) { RecurBand(factors, wide, l, values); };
  ForEachBand<2>(lastBand, step);
}

}  // namespace vesk::sh
