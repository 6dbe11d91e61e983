// The volume affine warp: its checks, and the walk that steps a source position through the destination box.
#include "image/warp/warp.h"

#include <algorithm>

#include "volume/one_plane.h"
#include "volume/samplers.h"
#include "volume/warp/matrix.h"

namespace vesk {
namespace {

// Adding a constant moves a coordinate one way only, however it is rounded. So the positions of a row that lie inside
// the box form one run, and a block that starts and ends inside lies wholly inside.
template <class T>
void WarpAffineRow(const SampledVolume<T>& src, SamplerFn<T> sample, Position position, Position step, T* dst,
                   i32 width) {
  const VoxelBounds box = src.bounds;
  i32 x = 0;
  // Voxels before the run, like those after it, are not written and keep what the destination
  // held.
  for (; x < width && !Contains(box, position); ++x) position = position + step;

  PositionBlock block;
  // For a row of width 100 whose positions 10 to 79 are inside, the first block covers 10 to 73.
  // The second takes the 26 positions that are left and is cut to 6. By then `position` has
  // advanced by all 26, not by 6, but that does no harm: a block is cut only where the run has
  // ended, so this test fails next.
  for (; x < width && Contains(box, position); x += block.count) {
    i32 count = std::min(width - x, PositionBlock::kCapacity);
    for (i32 i = 0; i < count; ++i) {
      block.Set(i, position);
      position = position + step;
    }
    while (!Contains(box, block.At(count - 1))) --count;
    // The cut leaves at least one position, since the loop's test found the first one inside.
    // Close needs that one to copy from.
    block.Close(count);
    sample(src, block, dst + x);
  }
}

// The order in which the positions are accumulated is part of the result.
template <class T>
void WarpAffinePlanes(const SampledVolume<T>& src, SamplerFn<T> sample, const InverseAffine3D& inverse,
                      PlaneArray<T> dst, VoxelBounds box) {
  Position plane = inverse.perY * box.y0 + inverse.origin + inverse.perZ * box.z0;
  for (i32 z = box.z0; z <= box.z1; ++z) {
    Position row = plane;
    for (i32 y = box.y0; y <= box.y1; ++y) {
      // Each row starts from `row` plus a product, so the rounding gathered along x does not pass
      // into the next row. The box includes both ends: x0 = 5 and x1 = 8 give a width of 4.
      WarpAffineRow(src, sample, row + inverse.perX * box.x0, inverse.perX, dst.Row(y, z) + box.x0,
                    box.x1 - box.x0 + 1);
      row = row + inverse.perY;
    }
    plane = plane + inverse.perZ;
  }
}

// Warps a volume of depth 1 as an image, with the x and y terms of the first two matrix rows. The
// z parts of the matrix and of both boxes are ignored, and the result goes to plane 0.
template <class T>
VeskStatus WarpAffineSinglePlane(const SourceVolume<T>& src, PlaneArray<T> dst, VeskCuboid dstVoi,
                                 const WarpAffineCoeffs3D& coeffs, i32 interpolation) {
  const auto& c = coeffs.c;
  return WarpAffineImage(FirstPlane(src), RectOf(src.voi), {dst.planes[0], dst.step}, RectOf(dstVoi),
                         {TypeCodeOf<T>(), C1}, {c[0][0], c[0][1], c[0][3], c[1][0], c[1][1], c[1][3]}, interpolation);
}

// The order of the checks decides which status a call with several faults returns.
template <class T>
VeskStatus WarpAffineVolume(const SourceVolume<T>& src, PlaneArray<T> dst, VeskCuboid dstVoi,
                            const WarpAffineCoeffs3D* coeffs, i32 interpolation) {
  if (AnyNull(src.planes, dst.planes)) return StatusNullPointer;
  if (!IsValid(src.extent) || !IsValid(src.voi) || !IsValid(dstVoi)) return StatusBadSize;
  const bool singlePlane = src.extent.depth == 1;
  // Keeps z1 below kInt32Max, so that the loop over planes can step past it. A single plane does
  // not use the range along z.
  if (!EndsWithinInt32(RectOf(dstVoi)) || (!singlePlane && dstVoi.depth > kInt32Max - dstVoi.z)) return StatusBadSize;
  if (coeffs == nullptr) return StatusNullPointer;
  if (IsDegenerate(*coeffs)) return StatusBadCoeffs;
  if (!IsVolumeInterpolation(interpolation)) return StatusBadInterpolation;
  if (singlePlane) return WarpAffineSinglePlane(src, dst, dstVoi, *coeffs, interpolation);
  // Must come before Sampled(), which relies on a box that starts inside the volume.
  if (StartsOutside(src.voi, src.extent)) return StatusNoIntersection;

  InverseAffine3D inverse;
  if (const VeskStatus status = InvertAffine3D(*coeffs, inverse)) return status;
  const SampledVolume<T> sampled = src.Sampled();
  const i32 code = ReduceInterpolation(interpolation, src.extent);
  const VoxelBounds box = BoundsOf(dstVoi);
  // Needs the reduced code, since the kernel decides how far the taps reach beyond the box.
  // Nothing has been written yet, so a failure leaves the destination as it was.
  if (AnyNullTapPlane(sampled, code) || AnyNullPlane(dst.planes, box.z0, box.z1)) return StatusNullPointer;

  // The bias matters only to the trilinear sampler, and there only for integer voxels.
  WarpAffinePlanes(sampled, SamplerFor<T>(code, LinearBias::kBeforeZStep), inverse, dst, box);
  // Also the result when no position falls inside the source box and nothing was written.
  return StatusOk;
}

}  // namespace
}  // namespace vesk

// The arguments are checked although the size is always 0: the warps below ignore their buffer.
extern "C" VeskStatus veskWarpAffineGetBufSize(VeskCuboid srcVoi, VeskCuboid dstVoi, int32_t nChannel,
                                               int32_t interpolation, int32_t* pSize) {
  if (const VeskStatus status = vesk::CheckSizeQuery(pSize, srcVoi, dstVoi, nChannel, interpolation)) return status;
  return vesk::ReportSize(0, pSize);
}

// The destination's extent is not passed, so `dstVoi` is not clipped. The caller must keep it
// within the planes of `pDst`.
extern "C" VeskStatus veskWarpAffine_8u_C1PV(const uint8_t* const* pSrc, VeskVolume srcVolume, int32_t srcStep,
                                             VeskCuboid srcVoi, uint8_t* const* pDst, int32_t dstStep,
                                             VeskCuboid dstVoi, const WarpAffineCoeffs3D* pCoeffs,
                                             int32_t interpolation, uint8_t* /*pBuffer*/) {
  return vesk::WarpAffineVolume<uint8_t>({pSrc, srcVolume, srcStep, srcVoi}, {pDst, dstStep}, dstVoi, pCoeffs,
                                         interpolation);
}

extern "C" VeskStatus veskWarpAffine_16u_C1PV(const uint16_t* const* pSrc, VeskVolume srcVolume, int32_t srcStep,
                                              VeskCuboid srcVoi, uint16_t* const* pDst, int32_t dstStep,
                                              VeskCuboid dstVoi, const WarpAffineCoeffs3D* pCoeffs,
                                              int32_t interpolation, uint8_t* /*pBuffer*/) {
  return vesk::WarpAffineVolume<uint16_t>({pSrc, srcVolume, srcStep, srcVoi}, {pDst, dstStep}, dstVoi, pCoeffs,
                                          interpolation);
}

extern "C" VeskStatus veskWarpAffine_32f_C1PV(const float* const* pSrc, VeskVolume srcVolume, int32_t srcStep,
                                              VeskCuboid srcVoi, float* const* pDst, int32_t dstStep, VeskCuboid dstVoi,
                                              const WarpAffineCoeffs3D* pCoeffs, int32_t interpolation,
                                              uint8_t* /*pBuffer*/) {
  return vesk::WarpAffineVolume<float>({pSrc, srcVolume, srcStep, srcVoi}, {pDst, dstStep}, dstVoi, pCoeffs,
                                       interpolation);
}
