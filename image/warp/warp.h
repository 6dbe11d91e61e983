// The image affine warp: a region of the source, carried into the destination by a matrix.
#pragma once

#include "image/format.h"
#include "image/records.h"

namespace vesk {

// Takes the source point (x, y) to (c00 x + c01 y + c02, c10 x + c11 y + c12) in the destination.
struct WarpAffineCoeffs2D {
  f64 c00, c01, c02;
  f64 c10, c11, c12;
};

// The element type and the layout of both images, in one word.
class WarpImageFormat {
 public:
  constexpr WarpImageFormat(ElementTypeCode type, ChannelLayoutCode layout) : word_(type << kLayoutBits | layout) {}

  constexpr ElementTypeCode Type() const { return ElementTypeCode{word_ >> kLayoutBits}; }
  constexpr ChannelLayoutCode Layout() const { return ChannelLayoutCode{word_ & ((1 << kLayoutBits) - 1)}; }

 private:
  static constexpr i32 kLayoutBits = 3;
  i32 word_;
};

// Fills the pixels of `dstRoi` whose centres lie in the parallelogram that the centres of the corner pixels of `srcRoi`
// map to. `interpolation` is InterNearest, InterLinear, InterCubicLagrange or InterCubicCatmullRom; with
// InterSmoothEdge, the slanted edges are then blended outward. Steps are not checked. Returns, in this order:
//   StatusNullPointer       for either image
//   StatusBadSize           also where `dstRoi` ends beyond 2^31 - 1
//   StatusBadInterpolation
//   StatusBadArg            for a format that has no kernels, such as 16s
//   StatusNullPointer       for a plane
//   StatusBadCoeffs         for a singular matrix
//   StatusRoiOutsideImage
//   StatusRoiTooSmall
//   StatusBadCoeffs         where the parallelogram is flat, or it or the inverse is not finite
//   StatusNoDstOverlap
//   StatusNoMemory
VeskStatus WarpAffineImage(const SourceImage& src, ImageRect srcRoi, DestImage dst, ImageRect dstRoi,
                           WarpImageFormat format, const WarpAffineCoeffs2D& coeffs, i32 interpolation);

}  // namespace vesk
