// The caller's work buffer: the size that it is promised to have, and the arrays that a resize cuts from it.
#pragma once

#include "frame/addressing.h"
#include "frame/checked.h"
#include "vesk/vesk.h"

namespace vesk {

// Callers may have stored these sizes, so they are fixed, and more generous than the layout. For a region of W x H x D
// voxels, that takes the bytes below and up to 63 more for each array's alignment (r16 rounds up to a multiple of 16):
//
//             x and y tables   cached rows   cached planes
//   nearest   4 (W + H)
//   linear    12 (W + H)       16 W          8 H r16(W)
//   cubic     36 (W + H)       32 W          16 (H + 1) r16(W)
constexpr CheckedSize ResizeBufferSize(VeskVolume region, i32 interpolation) {
  const i64 w = region.width, h = region.height, d = region.depth;
  const auto r16 = [](i64 count) -> CheckedSize { return RoundUp<i64>(count, 16); };
  const auto r64 = [](i64 count) -> CheckedSize { return RoundUp<i64>(count, 64); };

  CheckedSize words = r16(w) + r16(h) + r16(d);
  if (interpolation != InterNearest) {
    words = words + r64(w) + r64(h) + r64(d);
    if (interpolation == InterLinear) {
      words = words + 2 * h * r64(w) + r64(2 * w + 64) + r64(8 * (w + h) + 64);
    } else {
      words = words + 4 * h * r64(w) + r64(128 * (w + h) + 192) + 2 * r64(4 * w + 192) + r64(4 * h + 192) +
              r64(4 * d + 192);
    }
  }
  return ByteSize<u32>(words) + 64;
}

class WorkBuffer {
 public:
  explicit WorkBuffer(u8* bytes) : free_(bytes) {}

  // The next `count` elements, placed so that element `aligned` starts a cache line.
  template <class T>
  T* Take(ptrdiff_t count, ptrdiff_t aligned = 0) {
    constexpr size_t kCacheLine = 64;
    T* const array = AlignUp(reinterpret_cast<T*>(free_) + aligned, kCacheLine) - aligned;
    free_ = reinterpret_cast<u8*>(array + count);
    return array;
  }

 private:
  u8* free_;
};

}  // namespace vesk
