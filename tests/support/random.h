// A seeded generator that gives the same values on every platform, which <random>'s distributions do not.
#pragma once

#include <iterator>
#include <limits>
#include <type_traits>
#include <vector>

#include "platform/types.h"

namespace vesk::test {

// SplitMix64. Draw each value in a statement or a braced list: the order in which a call's arguments are evaluated
// differs between compilers.
class Random {
 public:
  explicit Random(u64 seed) : state_(seed) {}

  u64 Next() {
    u64 z = state_ += 0x9E3779B97F4A7C15;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }

  // From `low` to `high`, both included.
  i32 Int(i32 low, i32 high) { return static_cast<i32>(low + static_cast<i64>(Next() % (i64{high} - low + 1))); }

  f64 Double(f64 low, f64 high) { return low + (high - low) * (static_cast<f64>(Next() >> 11) * 0x1p-53); }

  f32 Float(f64 low, f64 high) { return static_cast<f32>(Double(low, high)); }

  // One of `values`, each as likely.
  template <class Values>
  const auto& Pick(const Values& values) {
    return values[static_cast<size_t>(Next() % std::size(values))];
  }

  std::vector<f32> Floats(size_t count, f64 low, f64 high) {
    std::vector<f32> values(count);
    for (f32& value : values) value = Float(low, high);
    return values;
  }

  // Any value of an integer type; for a floating type, one between -1000 and 1000.
  template <class T>
  T Element() {
    if constexpr (std::is_floating_point_v<T>) {
      return static_cast<T>(Double(-1000, 1000));
    } else {
      return static_cast<T>(Next());
    }
  }

 private:
  u64 state_;
};

}  // namespace vesk::test
