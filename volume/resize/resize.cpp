// The resize's exports.
#include "frame/checked.h"
#include "vesk/vesk.h"
#include "volume/checks.h"
#include "volume/resize/job.h"
#include "volume/resize/setup.h"

namespace vesk {
namespace {

// A shrinking resize skips planes, and those may be null.
template <size_t kTaps, class T>
bool UsesNullPlane(const ResizeJob<T>& job) {
  const AxisMapping& z = job.mapping.z;
  // Visits the planes that the resize itself will use, so kTaps has to be the tap count of the
  // pass that follows. Packed blocks have no plane pointers, and for them the loop finds nothing.
  for (i32 k = 0; k < z.count; ++k) {
    if (job.dst.IsNullPlane(z.dstOrigin + k)) return true;
    for (const i32 tap : TapsAt<kTaps>(z, k)) {
      // With a z factor of 0.5, no shift and dstOrigin 0, the nearest resize looks at 0.5 * 2 and
      // 1.5 * 2, each less the tie bias. That tests planes 0 and 2, while plane 1 may be null.
      if (job.src.IsNullPlane(tap)) return true;
    }
  }
  return false;
}

// The checks all come before the first write, so a status other than StatusOk leaves the
// destination as it was. The size of `buffer` is not an argument: it must hold what
// veskResizeGetBufSize reports for the same dstVoi and interpolation.
template <class T>
VeskStatus Resize(ResizeVolume<const T> src, ResizeVolume<T> dst, const ResizeRequest& request, u8* buffer) {
  // For the form with plane pointers this tests the table itself. Its entries wait until the
  // mapping tells which of them are needed.
  if (src.IsNull() || dst.IsNull() || buffer == nullptr) return StatusNullPointer;
  ResizeJob<T> job = {src, dst, {}};
  // Has to precede the plane tests, which locate their taps through job.mapping. An empty region
  // ends here too, with StatusNothingToDo, whatever the table's entries are.
  if (const VeskStatus status = ResizeSetup(request, job.mapping); status != StatusOk) return status;

  // The tap count is a template argument, so each branch pairs its plane test with the pass that
  // reads the same taps.
  if (request.interpolation == InterNearest) {
    if (UsesNullPlane<kNearestTaps>(job)) return StatusNullPointer;
    ResizeNearest(job, WorkBuffer(buffer));
  } else if (request.interpolation == InterLinear) {
    if (UsesNullPlane<kLinearTaps>(job)) return StatusNullPointer;
    ResizeLinear(job, WorkBuffer(buffer));
  } else {
    // ResizeSetup has already refused unknown codes, so what is left are those for which TapCount
    // gives kCubicTaps.
    if (UsesNullPlane<kCubicTaps>(job)) return StatusNullPointer;
    ResizeCubic(job, request.interpolation, WorkBuffer(buffer));
  }
  return StatusOk;
}

}  // namespace
}  // namespace vesk

// The result is not clipped to a destination, though negative ends become 0. A source box from 0
// to 5 with factor 0.5 and no shift ends at 2.5, which the bias takes just past 3: the width is 3,
// as voxel 2 has its centre on the edge.
extern "C" VeskStatus veskGetResizeCuboid(VeskCuboid srcVoi, VeskCuboid* pDstCuboid, double xFactor, double yFactor,
                                          double zFactor, double xShift, double yShift, double zShift,
                                          int32_t interpolation) {
  if (pDstCuboid == nullptr) return StatusNullPointer;
  // Each pair is factor, then shift. All six are doubles, so a swapped pair would still compile.
  return vesk::ResizeCuboid(srcVoi, {{xFactor, xShift}, {yFactor, yShift}, {zFactor, zShift}}, interpolation,
                            *pDstCuboid);
}

// No factors are needed: the region is dstVoi after clipping, so it never has more voxels along an
// axis than dstVoi.
extern "C" VeskStatus veskResizeGetBufSize(VeskCuboid srcVoi, VeskCuboid dstVoi, int32_t nChannel,
                                           int32_t interpolation, int32_t* pSize) {
  // The status itself is the condition, so every nonzero code returns here.
  if (const VeskStatus status = vesk::CheckSizeQuery(pSize, srcVoi, dstVoi, nChannel, interpolation)) return status;
  return vesk::ReportSize(vesk::ResizeBufferSize({dstVoi.width, dstVoi.height, dstVoi.depth}, interpolation), pSize);
}

// Steps are in bytes. Both pointers stand for voxel (0, 0, 0), not for the corner of a cuboid.
// srcVoi limits which destination voxels are written, but taps stop at the faces of srcVolume, so
// voxels outside srcVoi can be read.
extern "C" VeskStatus veskResize_8u_C1V(const uint8_t* pSrc, VeskVolume srcVolume, int32_t srcStep,
                                        int32_t srcPlaneStep, VeskCuboid srcVoi, uint8_t* pDst, int32_t dstStep,
                                        int32_t dstPlaneStep, VeskCuboid dstVoi, double xFactor, double yFactor,
                                        double zFactor, double xShift, double yShift, double zShift,
                                        int32_t interpolation, uint8_t* pBuffer) {
  // Three values select ResizeVolume's packed form. The request is filled by position, and the two
  // cuboids share a type, so their order matters.
  return vesk::Resize<uint8_t>(
      {pSrc, srcStep, srcPlaneStep}, {pDst, dstStep, dstPlaneStep},
      {srcVolume, srcVoi, dstVoi, {{xFactor, xShift}, {yFactor, yShift}, {zFactor, zShift}}, interpolation}, pBuffer);
}

// A row of 100 voxels spans 200 bytes here, and srcStep counts those bytes.
extern "C" VeskStatus veskResize_16u_C1V(const uint16_t* pSrc, VeskVolume srcVolume, int32_t srcStep,
                                         int32_t srcPlaneStep, VeskCuboid srcVoi, uint16_t* pDst, int32_t dstStep,
                                         int32_t dstPlaneStep, VeskCuboid dstVoi, double xFactor, double yFactor,
                                         double zFactor, double xShift, double yShift, double zShift,
                                         int32_t interpolation, uint8_t* pBuffer) {
  return vesk::Resize<uint16_t>(
      {pSrc, srcStep, srcPlaneStep}, {pDst, dstStep, dstPlaneStep},
      {srcVolume, srcVoi, dstVoi, {{xFactor, xShift}, {yFactor, yShift}, {zFactor, zShift}}, interpolation}, pBuffer);
}

extern "C" VeskStatus veskResize_32f_C1V(const float* pSrc, VeskVolume srcVolume, int32_t srcStep, int32_t srcPlaneStep,
                                         VeskCuboid srcVoi, float* pDst, int32_t dstStep, int32_t dstPlaneStep,
                                         VeskCuboid dstVoi, double xFactor, double yFactor, double zFactor,
                                         double xShift, double yShift, double zShift, int32_t interpolation,
                                         uint8_t* pBuffer) {
  return vesk::Resize<float>(
      {pSrc, srcStep, srcPlaneStep}, {pDst, dstStep, dstPlaneStep},
      {srcVolume, srcVoi, dstVoi, {{xFactor, xShift}, {yFactor, yShift}, {zFactor, zShift}}, interpolation}, pBuffer);
}

// The tables are indexed by plane coordinate, counted from the volume's plane 0 and not from the
// cuboid's first plane.
extern "C" VeskStatus veskResize_8u_C1PV(const uint8_t* const pSrc[], VeskVolume srcVolume, int32_t srcStep,
                                         VeskCuboid srcVoi, uint8_t* const pDst[], int32_t dstStep, VeskCuboid dstVoi,
                                         double xFactor, double yFactor, double zFactor, double xShift, double yShift,
                                         double zShift, int32_t interpolation, uint8_t* pBuffer) {
  return vesk::Resize<uint8_t>(
      {pSrc, srcStep}, {pDst, dstStep},
      {srcVolume, srcVoi, dstVoi, {{xFactor, xShift}, {yFactor, yShift}, {zFactor, zShift}}, interpolation}, pBuffer);
}

extern "C" VeskStatus veskResize_16u_C1PV(const uint16_t* const pSrc[], VeskVolume srcVolume, int32_t srcStep,
                                          VeskCuboid srcVoi, uint16_t* const pDst[], int32_t dstStep, VeskCuboid dstVoi,
                                          double xFactor, double yFactor, double zFactor, double xShift, double yShift,
                                          double zShift, int32_t interpolation, uint8_t* pBuffer) {
  return vesk::Resize<uint16_t>(
      {pSrc, srcStep}, {pDst, dstStep},
      {srcVolume, srcVoi, dstVoi, {{xFactor, xShift}, {yFactor, yShift}, {zFactor, zShift}}, interpolation}, pBuffer);
}

// If the region covers planes 4 and 5, pDst[4] and pDst[5] must not be null, while pDst[0] to
// pDst[3] are not looked at.
extern "C" VeskStatus veskResize_32f_C1PV(const float* const pSrc[], VeskVolume srcVolume, int32_t srcStep,
                                          VeskCuboid srcVoi, float* const pDst[], int32_t dstStep, VeskCuboid dstVoi,
                                          double xFactor, double yFactor, double zFactor, double xShift, double yShift,
                                          double zShift, int32_t interpolation, uint8_t* pBuffer) {
  return vesk::Resize<float>(
      {pSrc, srcStep}, {pDst, dstStep},
      {srcVolume, srcVoi, dstVoi, {{xFactor, xShift}, {yFactor, yShift}, {zFactor, zShift}}, interpolation}, pBuffer);
}
