// The kernels of the image remap, by element type, layout and interpolation.
#pragma once

#include <array>

#include "image/format.h"
#include "image/remap/remap.h"

namespace vesk {

struct RemapJob {
  SourceImage src;    // At least as large as the window of a bilinear or Lagrange kernel.
  InclusiveRect roi;  // Inside the source image. It bounds the points; taps are bounded by the image.
  CoordinateMap xMap, yMap;
  DestImage dst;
  ImageSize dstSize;
};

using RemapKernelFn = void (*)(const RemapJob& job);

constexpr i32 kRemapRowCount = (Type16s + 1) * kLayoutCount;

// 8u and 32f come first with their layouts up to P3, then with C4 and P4. The other types follow whole.
constexpr i32 RemapKernelRow(ElementTypeCode type, ChannelLayoutCode layout) {
  if (type > Type32f) return kLayoutCount * type + layout;
  return layout < C4 ? 4 * type + layout : 8 + 2 * type + (layout - C4);
}

// Indexed by RemapKernelRow and KernelSlot.
using RemapKernels = std::array<std::array<RemapKernelFn, KernelSlot(InterLanczos) + 1>, kRemapRowCount>;

// A pixel whose point lies outside the region keeps its value.
extern const RemapKernels RemapKernelTable;
// The same, except within one pixel of the region, where the region's border fades into the destination.
extern const RemapKernels RemapSmoothKernelTable;

}  // namespace vesk
