/*
 * Warps by walking the destination: the mapped region gives a span of columns for each row, and
 * the kernel fills those spans through the inverse matrix. The error returns all come before the
 * kernel call. The quad must pass its checks before it is inverted or scanned, and edge smoothing
 * runs last, on the filled image.
 */
#include "image/warp/warp.h"

#include "image/channels.h"
#include "image/warp/edges.h"
#include "image/warp/kernels.h"
#include "image/warp/singular.h"
#include "platform/underflow_guard.h"

namespace vesk {
namespace {

template <class Image>
bool HasNullPlane(const Image& image, ChannelLayoutCode layout) {
  const auto channels = ChannelsOf(image, layout, /*elementBytes=*/0);  // Only the origins matter.
  return AnyNullPlane(channels.origin.data(), 0, channels.count - 1);
}

VeskStatus CheckArguments(const SourceImage& src, ImageRect srcRoi, DestImage dst, ImageRect dstRoi,
                          WarpImageFormat format, i32 code) {
  if (AnyNull(src.pixels, dst.pixels)) return StatusNullPointer;
  if (!IsValid(src.size) || !IsValid(srcRoi) || !IsValid(dstRoi) || !EndsWithinInt32(dstRoi)) return StatusBadSize;
  if (!IsImageInterpolation(code)) return StatusBadInterpolation;
  if (!HasWarpKernels(format)) return StatusBadArg;
  if (HasNullPlane(src, format.Layout()) || HasNullPlane(dst, format.Layout())) return StatusNullPointer;
  return StatusOk;
}

// Lagrange moves its window inward at an edge, so it needs 4 x 4 pixels. Catmull-Rom repeats the edge pixels, so it
// suits any image.
i32 FitLagrangeToImage(i32 code, ImageSize image) {
  return code == InterCubicLagrange && std::min(image.width, image.height) < 4 ? InterLinear : code;
}

}  // namespace

VeskStatus WarpAffineImage(const SourceImage& src, ImageRect srcRoi, DestImage dst, ImageRect dstRoi,
                           WarpImageFormat format, const WarpAffineCoeffs2D& coeffs, i32 interpolation) {
  // The code picks the kernel, while the raw argument is kept for HasSmoothEdge at the end.
  const i32 code = InterpolationCode(interpolation);
  if (const VeskStatus status = CheckArguments(src, srcRoi, dst, dstRoi, format, code)) return status;
  // The tolerance is relative to the diagonal product, so a uniform scale of 1e-6 passes. A
  // quarter turn has a diagonal product of 0, and its cross product of -1 is tested instead.
  if (ProductsAgree(coeffs.c00 * coeffs.c11, coeffs.c01 * coeffs.c10)) return StatusBadCoeffs;
  if (StartsOutside(srcRoi, src.size)) return StatusRoiOutsideImage;
  const ImageRect region = CutToImage(srcRoi, src.size);
  // One pixel across would put two corners on the same point and leave no area to invert.
  if (region.width < 2 || region.height < 2) return StatusRoiTooSmall;

  WarpQuad quad;
  if (const VeskStatus status = GetAffineQuad(region, coeffs, quad)) return status;
  const WarpInverseMatrix inverse = InvertQuad(quad, region);
  // Finite corners do not ensure a finite inverse: a diagonal matrix with c00 = 1e-310 and c11 =
  // 1e130 makes a00 overflow.
  if (!IsFinite(inverse)) return StatusBadCoeffs;
  // A mirroring matrix swaps the left and right sides, which the span builder has to know.
  const Orientation orientation = OrientationOf(quad);
  const InclusiveRect rect = ToInclusive(dstRoi);
  RowSpans rows;
  if (const VeskStatus status = BuildRowSpans(quad, rect, orientation, rows)) return status;

  {
    const UnderflowGuard guard;
    WarpAffineImageKernelTable[WarpKernelRow(format)][KernelSlot(FitLagrangeToImage(code, src.size))](
        {src, dst, rows, inverse});
  }
  if (HasSmoothEdge(interpolation)) SmoothWarpEdges(dst, format, quad, rect, orientation);
  return StatusOk;
}

}  // namespace vesk
