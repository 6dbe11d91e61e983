// The state record as the evaluators read it. It is the caller's block and may lie at any address.
#pragma once

#include "frame/addressing.h"
#include "vesk/vesk.h"

namespace vesk::sh {

// Both factor tables hold the orders 0 to l of one band after another.
constexpr int FactorIndex(int l, int m) { return l * (l + 1) / 2 + m; }
constexpr int FactorCount(int lastBand) { return FactorIndex(lastBand + 1, 0); }

// The factors of a record in SHModeRecurrence: Y(l, m) = Z * z * Y(l - 1, m) + Prev * Y(l - 2, m).
struct StoredFactors {
  // Of bands 0 and 1, from which the recurrence starts.
  f32 Seed(int i) const { return Load<f32>(recurZ + i); }
  f64 Z(int i) const { return Load<f32>(recurZ + i); }
  f64 Prev(int i) const { return Load<f32>(recurPrev + i); }

  const f32 *recurZ, *recurPrev;
};

}  // namespace vesk::sh
