/*
 * Checks the arguments of a remap, then runs the one kernel that matches the element type, the
 * smooth-edge flag and an interpolation whose window fits in the image.
 */
#include "image/remap/remap.h"

#include "image/remap/kernels.h"

namespace vesk {
namespace {

// Steps down to a code whose window fits in the image.
i32 FitWindowToImage(i32 code, ImageSize image) {
  // The tests go from the widest window down, so one call can take several steps: with a shorter
  // side of 3, Lanczos becomes Lagrange and then linear; with 1, everything becomes nearest.
  const i32 side = std::min(image.width, image.height);
  if (side < 6 && code == InterLanczos) code = InterCubicLagrange;
  if (side < 4 && code > InterLinear) code = InterLinear;
  return side < 2 ? InterNearest : code;
}

}  // namespace

template <class T>
VeskStatus RemapImage(const SourceImage& src, ImageRect srcRoi, CoordinateMap xMap, CoordinateMap yMap, DestImage dst,
                      ImageSize dstSize, i32 interpolation) {
  if (AnyNull(src.pixels, dst.pixels, xMap.values, yMap.values)) return StatusNullPointer;
  if (!IsValid(src.size) || !IsValid(srcRoi) || !IsValid(dstSize)) return StatusBadSize;
  const i32 code = InterpolationCode(interpolation);
  if (!IsImageInterpolation(code) && code != InterLanczos) return StatusBadInterpolation;
  if (std::min({src.step, dst.step, xMap.step, yMap.step}) < 1) return StatusBadStep;
  if (StartsOutside(srcRoi, src.size)) return StatusRoiOutsideImage;

  const RemapKernels& table = HasSmoothEdge(interpolation) ? RemapSmoothKernelTable : RemapKernelTable;
  const RemapKernelFn kernel = table[RemapKernelRow(TypeCodeOf<T>(), C1)][KernelSlot(FitWindowToImage(code, src.size))];
  // Cutting comes first so that the far corner cannot overflow: x = 10 with a width of kInt32Max
  // in an image 100 wide is cut to 90, which puts the right bound at 99.
  kernel({src, ToInclusive(CutToImage(srcRoi, src.size)), xMap, yMap, dst, dstSize});
  return StatusOk;
}

// The template's body is visible only here, so a further element type needs a line of its own to
// link.
template VeskStatus RemapImage<u8>(const SourceImage&, ImageRect, CoordinateMap, CoordinateMap, DestImage, ImageSize,
                                   i32);
template VeskStatus RemapImage<u16>(const SourceImage&, ImageRect, CoordinateMap, CoordinateMap, DestImage, ImageSize,
                                    i32);
template VeskStatus RemapImage<f32>(const SourceImage&, ImageRect, CoordinateMap, CoordinateMap, DestImage, ImageSize,
                                    i32);

}  // namespace vesk
