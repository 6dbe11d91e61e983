// The filter's exports.
#include "frame/addressing.h"
#include "frame/checked.h"
#include "vesk/vesk.h"
#include "volume/checks.h"
#include "volume/filter/convolve.h"

namespace vesk {
namespace {

// The anchor is not confined to the kernel, so a window can start 2^32 voxels before its destination voxel.
FilterWindow FirstWindow(const i16* const* planes, i32 byteStep, VeskVolume kernel, VeskPoint anchor) {
  // A reflected kernel reaches back extent - 1 voxels from the anchor: with a width of 3 and an
  // anchor of 1, the first destination voxel reads columns 1 - 2 = -1 to 1. In 32 bits, an anchor
  // near the lowest i32 would overflow here.
  const auto start = [](i32 anchorAt, i32 extent) { return i64{anchorAt} - (extent - 1); };
  const ptrdiff_t step = ElementStep<i16>(byteStep);
  const i64 offset = start(anchor.y, kernel.height) * step + start(anchor.x, kernel.width);
  return {planes + start(anchor.z, kernel.depth), static_cast<ptrdiff_t>(offset), step};
}

// Both ranges include their last plane. The window moves on by one plane per destination plane, so
// 4 destination planes under a kernel 3 deep read source planes 0 to 3 + 2 = 5.
bool UsesNullPlane(const FilterJob& job) {
  const ptrdiff_t last = job.dstVolume.depth - 1;
  return AnyNullPlane(job.dstPlanes, 0, last) || AnyNullPlane(job.src.planes, 0, last + (job.kernel.extent.depth - 1));
}

}  // namespace
}  // namespace vesk

extern "C" VeskStatus veskFilterGetBufSize(VeskVolume dstVolume, VeskVolume kernelVolume, int32_t nChannel,
                                           int32_t* pSize) {
  if (const VeskStatus status = vesk::CheckSizeQuery(pSize, dstVolume, kernelVolume, nChannel)) return status;
  // The extra 64 bytes leave room to move up to an aligned address wherever the buffer starts: a
  // width of 100 asks for 400 + 64.
  return vesk::ReportSize(vesk::ByteSize<float>(dstVolume.width) + vesk::kFilterBufferAlignment, pSize);
}

extern "C" VeskStatus veskFilter_16s_C1PV(const int16_t* const pSrc[], int32_t srcStep, int16_t* const pDst[],
                                          int32_t dstStep, VeskVolume dstVolume, const int32_t* pKernel,
                                          VeskVolume kernelVolume, VeskPoint anchor, int32_t divisor,
                                          uint8_t* pBuffer) {
  using namespace vesk;
  if (AnyNull(pSrc, pDst, pKernel)) return StatusNullPointer;
  if (!IsValid(dstVolume) || !IsValid(kernelVolume) || divisor == 0) return StatusBadSize;
  const FilterJob job = {FirstWindow(pSrc, srcStep, kernelVolume, anchor),
                         pDst,
                         ElementStep<i16>(dstStep),
                         dstVolume,
                         {pKernel, kernelVolume, divisor},
                         pBuffer};
  // Only the fast path needs the buffer, so other kernels may come with a null one. Plane pointers
  // are read only now that the sizes have passed.
  if ((job.kernel.TakesFastPath() && pBuffer == nullptr) || UsesNullPlane(job)) return StatusNullPointer;
  Convolve(job);
  return StatusOk;
}
