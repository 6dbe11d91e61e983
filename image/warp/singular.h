// When the image warp and the volume warp take a 2 x 2 determinant for zero.
#pragma once

#include <cmath>

#include "platform/types.h"

namespace vesk {

constexpr f64 kSingularTolerance = 1e-10;
// A product this small cannot serve as the determinant's scale.
constexpr f64 kNegligibleProduct = 1e-200;

// Whether the determinant `diagonal` - `cross` vanishes. False for NaN, which a later test refuses.
inline bool ProductsAgree(f64 diagonal, f64 cross) {
  const f64 determinant = std::abs(diagonal) <= kNegligibleProduct ? cross : (diagonal - cross) / diagonal;
  return std::abs(determinant) <= kSingularTolerance;
}

}  // namespace vesk
