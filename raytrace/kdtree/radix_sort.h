#pragma once

#include "platform/types.h"

namespace vesk {

// Sorts ascending, with -0 before +0. `scratch` has room for `count` words.
void RadixSort_32f(f32* values, u32* scratch, u32 count);

}  // namespace vesk
