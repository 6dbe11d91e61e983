// What the fuzz targets share: arguments that lean toward the hostile, and a check that stops the run.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "frame/checked.h"
#include "platform/types.h"

namespace vesk::fuzz {

inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

// An exhausted input gives the tamest value of each kind.
class Input {
 public:
  Input(const u8* data, size_t size) : bytes_(data, size) {}

  bool OneIn(int n) { return Int(1, n) == n; }

  // From `low` to `high`, both included.
  i32 Int(i32 low, i32 high) { return bytes_.ConsumeIntegralInRange(low, high); }

  // Mostly from `low` to `high`; now and then any value, or an extreme one.
  i32 HostileInt(i32 low, i32 high) {
    if (!OneIn(kHostileOdds)) return Int(low, high);
    if (OneIn(2)) return bytes_.ConsumeIntegral<i32>();
    return bytes_.PickValueInArray({0, -1, 1, kInt32Min, kInt32Max, kInt32Max - 1, 1 << 30, 1 << 24, 1 << 16});
  }

  // Mostly from `low` to `high`, on a grid that meets integers and ties; now and then any bits, or an extreme value.
  template <class Real>
  Real HostileReal(f64 low, f64 high) {
    using Limits = std::numeric_limits<Real>;
    if (!OneIn(kHostileOdds)) {
      constexpr i32 kGrid = 8;
      const f64 value = low + (high - low) * Int(0, 0xFFFF) / 0xFFFF;
      return static_cast<Real>(OneIn(2) ? value : static_cast<f64>(static_cast<i64>(value * kGrid)) / kGrid);
    }
    if (OneIn(2)) return std::bit_cast<Real>(bytes_.ConsumeIntegral<std::conditional_t<sizeof(Real) == 4, u32, u64>>());
    const Real extreme =
        bytes_.PickValueInArray<Real>({0, Limits::quiet_NaN(), Limits::infinity(), Limits::max(), Limits::min(),
                                       Limits::denorm_min(), Limits::epsilon(), 0x1p31});
    return OneIn(2) ? -extreme : extreme;
  }

 private:
  static constexpr int kHostileOdds = 16;
  FuzzedDataProvider bytes_;
};

}  // namespace vesk::fuzz
