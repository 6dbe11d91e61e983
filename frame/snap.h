// How a source position is split into a sample index and a fraction, in images and volumes alike.
#pragma once

#include "platform/types.h"

namespace vesk {

// A position a hair below an integer counts as that integer, so exact grids survive rounding.
constexpr f64 kSnapBias = 1e-7;

// The sample at or before `position`, which lies above -1 and within 32 bits.
constexpr i32 BaseIndex(f64 position) { return static_cast<i32>(position + kSnapBias); }

}  // namespace vesk
