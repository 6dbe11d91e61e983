// The code word of a TriangleAccel: the axis along which the triangle is projected, and the two that remain.
#pragma once

#include "raytrace/vec3.h"

namespace vesk {

constexpr u32 kDegenerateCode = 0;
constexpr u32 kAxisAlignedFlag = 1U << 31;

struct ProjectionAxes {
  int k, p, q;

  static constexpr ProjectionAxes Along(int k) { return {k, k == kX ? kY : kX, k == kZ ? kY : kZ}; }

  static constexpr ProjectionAxes Decode(u32 code) {
    return {static_cast<int>(code >> 4 & 3), static_cast<int>(code >> 2 & 3), static_cast<int>(code & 3)};
  }

  constexpr u32 Code() const { return k << 4 | p << 2 | q; }
};

}  // namespace vesk
