#include <gtest/gtest.h>

#include "image/remap/kernels.h"
#include "image/warp/warp.h"
#include "tests/support/bits.h"
#include "tests/support/strided_volume.h"

namespace vesk::test {
namespace {

// Sides of 5 and 9: the warp rebuilds its inverse from the corners, 4 and 8 pixels apart, and only such distances make
// it the identity to the bit.
constexpr ImageSize kSize = {5, 9};

// Each row 7 1000 7 0 0, or each column 7 7 1000 7 7 1000 7 0 0. A window at the far edge starts on a 1000, so the
// least residue of its first tap shows in the two zeros after it.
template <class T>
StridedVolume<T> Stripes(bool alongColumns) {
  constexpr f64 kAlongRow[] = {7, 1000, 7, 0, 0}, kAlongColumn[] = {7, 7, 1000, 7, 7, 1000, 7, 0, 0};
  StridedVolume<T> image({kSize.width, kSize.height, 1});
  image.Fill([&](i32 x, i32 y, i32) { return alongColumns ? kAlongColumn[y] : kAlongRow[x]; });
  return image;
}

template <class T>
SourceImage SourceOf(const StridedVolume<T>& image) {
  return {image.Origin(), kSize, image.Step()};
}

template <class T>
void Warp(const StridedVolume<T>& src, const StridedVolume<T>& dst) {
  constexpr ImageRect kWhole = {0, 0, kSize.width, kSize.height};
  constexpr WarpAffineCoeffs2D kIdentity = {1, 0, 0, 0, 1, 0};
  EXPECT_EQ(WarpAffineImage(SourceOf(src), kWhole, {dst.Origin(), dst.Step()}, kWhole, {TypeCodeOf<T>(), C1}, kIdentity,
                            InterCubicLagrange),
            StatusOk);
}

// The maps hold each pixel's own centre, in the precision that goes with T.
template <class T>
void Remap(const StridedVolume<T>& src, const StridedVolume<T>& dst) {
  StridedVolume<Coordinate<T>> xMap({kSize.width, kSize.height, 1}), yMap({kSize.width, kSize.height, 1});
  xMap.Fill([](i32 x, i32, i32) { return x; });
  yMap.Fill([](i32, i32 y, i32) { return y; });
  RemapKernelTable[RemapKernelRow(TypeCodeOf<T>(), C1)][KernelSlot(InterCubicLagrange)](
      {SourceOf(src),
       {0, 0, kSize.width - 1, kSize.height - 1},
       {xMap.Origin(), xMap.Step()},
       {yMap.Origin(), yMap.Step()},
       {dst.Origin(), dst.Step()},
       kSize});
}

template <class T>
void ExpectTheSourceBack(void (*engine)(const StridedVolume<T>&, const StridedVolume<T>&)) {
  for (const bool alongColumns : {false, true}) {
    const StridedVolume<T> src = Stripes<T>(alongColumns), dst({kSize.width, kSize.height, 1});
    engine(src, dst);
    EXPECT_TRUE(SameBits(dst.Values(), src.Values())) << (alongColumns ? "columns" : "rows");
  }
}

TEST(ImageLagrange, PixelCentresGiveThePixelsBack) {
  ExpectTheSourceBack<f32>(Warp<f32>);
  ExpectTheSourceBack<f64>(Warp<f64>);
  ExpectTheSourceBack<f32>(Remap<f32>);
  ExpectTheSourceBack<f64>(Remap<f64>);
}

}  // namespace
}  // namespace vesk::test
