// Which samples along an axis make one interpolated value, in images and volumes alike.
#pragma once

#include <algorithm>
#include <array>

#include "platform/types.h"

namespace vesk {

constexpr size_t kNearestTaps = 1, kLinearTaps = 2, kCubicTaps = 4;

// How many taps of a centred window come before its base index, the sample at or below the position.
template <size_t kTaps>
constexpr i32 kTapsBefore = (kTaps - 1) / 2;

// The centred window on an axis of `extent` samples. Beyond either end, the end sample repeats.
template <size_t kTaps>
std::array<i32, kTaps> TapsAround(i32 base, i32 extent) {
  const i64 first = i64{base} - kTapsBefore<kTaps>;
  std::array<i32, kTaps> taps;
  for (i32 k = 0; k < i32{kTaps}; ++k) taps[k] = static_cast<i32>(std::clamp<i64>(first + k, 0, extent - 1));
  return taps;
}

}  // namespace vesk
