// The kernels of the image affine warp, by element type, layout and interpolation.
#pragma once

#include <array>

#include "image/warp/spans.h"

namespace vesk {

struct WarpJob {
  SourceImage src;  // At least 2 x 2 pixels, and 4 x 4 for a Lagrange kernel.
  DestImage dst;
  const RowSpans& rows;
  WarpInverseMatrix inverse;
};

// Fills the spans. A pixel whose source point lies half a pixel or more outside the image keeps its value; that takes
// a matrix so extreme that rounding has parted the inverse from the spans.
using WarpAffineImageKernelFn = void (*)(const WarpJob& job);

constexpr i32 kWarpRowCount = (Type64f + 1) * kLayoutCount;

constexpr bool HasWarpKernels(WarpImageFormat format) {
  return format.Type() >= Type8u && format.Type() <= Type64f && format.Layout() < kLayoutCount;
}

constexpr i32 WarpKernelRow(WarpImageFormat format) { return kLayoutCount * format.Type() + format.Layout(); }

// Indexed by WarpKernelRow and KernelSlot.
using WarpKernels =
    std::array<std::array<WarpAffineImageKernelFn, KernelSlot(InterCubicCatmullRom) + 1>, kWarpRowCount>;

extern const WarpKernels WarpAffineImageKernelTable;

}  // namespace vesk
