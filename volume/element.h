// How an interpolated value becomes a voxel.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/lanes.h"
#include "platform/types.h"

namespace vesk {

// A hair above one half, so that a value which rounding left just short of a tie still goes up.
constexpr f64 kRoundingBias = 0.5000001;

// Integers are rounded, then saturated. `value` is a blend of a few voxels of type T, so it lies well within 32 bits.
template <class T>
constexpr T ToElement(f64 value) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(value);
  } else {
    return static_cast<T>(std::clamp<i32>(static_cast<i32>(value + kRoundingBias), 0, std::numeric_limits<T>::max()));
  }
}

// ToElement of two, four or eight values, stored side by side at an address of any alignment. With kBiased,
// values for an integer type already hold kRoundingBias.
template <bool kBiased = false, class T, size_t kPairs>
void StoreElements(T* to, const std::array<F64x2, kPairs>& values) {
  static_assert(kPairs == 1 || kPairs == 2 || kPairs == 4);
  // Lanes beyond the last value repeat the first ones, and are not stored.
  const auto pair = [&](size_t i) { return values[i % kPairs]; };
  const auto store = [](T* at, auto lanes) { std::memcpy(at, &lanes, std::min(sizeof lanes, 2 * kPairs * sizeof(T))); };
  if constexpr (std::is_floating_point_v<T>) {
    store(to, Narrow(pair(0), pair(1)));
    if constexpr (kPairs == 4) store(to + 4, Narrow(pair(2), pair(3)));
  } else {
    const auto biased = [&](size_t i) { return kBiased ? pair(i) : pair(i) + kRoundingBias; };
    const I32x4 low = Truncate(biased(0), biased(1));
    const I32x4 high = Truncate(biased(2), biased(3));
    if constexpr (std::is_same_v<T, u16>) {
      store(to, SaturateToU16(low, high));
    } else {
      const I16x8 words = SaturateToI16(low, high);
      store(to, SaturateToU8(words, words));
    }
  }
}

}  // namespace vesk
