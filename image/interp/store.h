// How a computed value becomes an element of an image.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

#include "platform/lanes.h"
#include "platform/types.h"

namespace vesk {

// Integers are truncated toward zero and keep their low bits; `value` lies within 32 bits.
template <class T>
T TruncateTo(f64 value) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(value);
  } else {
    return static_cast<T>(static_cast<i32>(value));
  }
}

// Integers are saturated, then rounded half away from zero.
template <class T>
T RoundTo(f64 value) {
  if constexpr (std::is_integral_v<T>) {
    value = Max<f64>(Min<f64>(value, std::numeric_limits<T>::max()), std::numeric_limits<T>::min());
    value += std::is_signed_v<T> && value <= 0 ? -0.5 : 0.5;
  }
  return TruncateTo<T>(value);
}

// The same, but a magnitude below the smallest normal float gives a float of +0.
template <class T>
T RoundAndFlushTo(f64 value) {
  if constexpr (std::is_same_v<T, f32>) value = std::abs(value) < std::numeric_limits<f32>::min() ? 0.0 : value;
  return RoundTo<T>(value);
}

}  // namespace vesk
