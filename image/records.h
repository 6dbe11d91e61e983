// The records and argument tests that the two image engines share. Pixel centres lie at integer coordinates.
#pragma once

#include <algorithm>

#include "frame/checked.h"
#include "platform/types.h"
#include "vesk/vesk.h"

namespace vesk {

// `pixels` is the address of pixel (0, 0) or, in a planar layout, of an array with that address for each plane.
struct SourceImage {
  const void* pixels;
  ImageSize size;
  i32 step;
};

struct DestImage {
  void* pixels;
  i32 step;
};

// Its origin is in the coordinates of the whole image.
struct ImageRect {
  i32 x, y, width, height;
};

struct InclusiveRect {
  i32 left, top, right, bottom;
};

constexpr bool IsValid(ImageSize size) { return size.width > 0 && size.height > 0; }

constexpr bool IsValid(ImageRect rect) {
  return rect.x >= 0 && rect.y >= 0 && IsValid(ImageSize{rect.width, rect.height});
}

// For a valid rectangle.
constexpr bool EndsWithinInt32(ImageRect rect) {
  return rect.width <= kInt32Max - rect.x && rect.height <= kInt32Max - rect.y;
}

constexpr bool StartsOutside(ImageRect rect, ImageSize image) {
  return rect.x >= image.width || rect.y >= image.height;
}

constexpr ImageRect CutToImage(ImageRect rect, ImageSize image) {
  return {rect.x, rect.y, std::min(rect.width, image.width - rect.x), std::min(rect.height, image.height - rect.y)};
}

// The far corner lies within 32 bits.
constexpr InclusiveRect ToInclusive(ImageRect rect) {
  return {rect.x, rect.y, rect.x + (rect.width - 1), rect.y + (rect.height - 1)};
}

// False for NaN.
constexpr bool Contains(InclusiveRect rect, f64 x, f64 y) {
  return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

// An `interpolation` argument is a code, with or without the flag InterSmoothEdge.
constexpr i32 InterpolationCode(i32 interpolation) { return interpolation & ~InterSmoothEdge; }
constexpr bool HasSmoothEdge(i32 interpolation) { return (interpolation & InterSmoothEdge) != 0; }

// The codes that both engines know.
constexpr bool IsImageInterpolation(i32 code) {
  return code == InterNearest || code == InterLinear || code == InterCubicLagrange || code == InterCubicCatmullRom;
}

// A code's place in a row of a kernel table.
constexpr i32 KernelSlot(i32 code) { return code == InterLanczos ? 4 : code / 2; }

}  // namespace vesk
