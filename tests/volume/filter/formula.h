// The value of one filtered voxel, straight from its definition. For the tests and the fuzz target.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/types.h"
#include "vesk/vesk.h"

namespace vesk::test {

struct Kernel {
  VeskVolume extent;
  std::vector<i32> weights;
  i32 divisor;

  bool SumsInFloat() const {
    return (extent.width == 3 || extent.width == 5) && extent.height == extent.width && extent.depth == extent.width;
  }

  // voxel(x, y, z) gives the source under the kernel, counted from its lowest corner.
  template <class Voxel>
  i16 Apply(Voxel voxel) const {
    i64 exact = 0;
    f32 total = 0;
    auto weight = weights.rbegin();
    for (i32 z = 0; z < extent.depth; ++z) {
      for (i32 y = 0; y < extent.height; ++y) {
        i64 row = 0;
        for (i32 x = 0; x < extent.width; ++x) row += static_cast<i32>(i64{*weight++} * voxel(x, y, z));
        exact += row;
        total = static_cast<f32>(f64{total} + static_cast<i32>(row));
      }
    }
    return SumsInFloat() ? Scaled(total) : Divided(exact);
  }

  // In integers throughout.
  i16 Divided(i64 sum) const {
    const i64 n = std::abs(sum), d = std::abs(i64{divisor});
    const i64 magnitude = n / d + (2 * (n % d) + n / d % 2 > d ? 1 : 0);
    return static_cast<i16>(std::clamp<i64>((sum < 0) == (divisor < 0) ? magnitude : -magnitude, -32768, 32767));
  }

  i16 Scaled(f32 total) const {
    const f64 v = std::clamp(f64{total} * static_cast<f32>(1.0 / divisor), -32768.0, 32767.0);
    i32 r = (static_cast<i32>(2 * std::abs(v)) + 1) >> 1;
    if (r % 2 == 1 && r - 0.5 == static_cast<f32>(std::abs(v))) --r;
    return static_cast<i16>(v < 0 ? -r : r);
  }
};

}  // namespace vesk::test
