// How an interpolated value becomes a voxel.
#pragma once

#include <algorithm>
#include <limits>
#include <type_traits>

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

}  // namespace vesk
