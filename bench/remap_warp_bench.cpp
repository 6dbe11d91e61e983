// The affine warp by an oblique turn, and the remap through a smooth deformation, of a scan and of one large plane.
#include <cmath>
#include <tuple>

#include "bench/support.h"

namespace vesk::bench {
namespace {

// It needs static storage, because the benchmarks below take their extent as a reference template
// argument.
constexpr VeskVolume kPlane = {2048, 2048, 1};

// Turns the volume about its centre; a single plane stays in its plane.
WarpAffineCoeffs3D Oblique(VeskVolume extent) {
  WarpAffineCoeffs3D matrix = {{{0.996, -0.325, -0.062, 0}, {0.305, 0.979, -0.228, 0}, {0.128, 0.199, 1.023, 0}}};
  const f64 centre[] = {(extent.width - 1) / 2.0, (extent.height - 1) / 2.0, (extent.depth - 1) / 2.0};
  for (int i = 0; i < 3; ++i) {
    // The shift is centre - matrix * centre, which maps the centre onto itself. For the scan's
    // first row that is 95.5 - 0.996 * 95.5 + 0.325 * 111.5 + 0.062 * 95.5, about 42.54.
    matrix.c[i][3] = centre[i];
    for (int j = 0; j < 3; ++j) matrix.c[i][3] -= matrix.c[i][j] * centre[j];
  }
  return matrix;
}

template <class T, i32 kCode, const VeskVolume& kExtent = kScan>
void Warp(benchmark::State& state) {
  // The voxel sizes 1, 2 and 4 halve to the indices 0, 1 and 2. A tuple holds the functions
  // because their pointer types differ.
  const auto warp =
      std::get<sizeof(T) / 2>(std::tuple{&veskWarpAffine_8u_C1PV, &veskWarpAffine_16u_C1PV, &veskWarpAffine_32f_C1PV});
  // The const of dst covers its table of pointers, not the voxels they point to, so the warp can
  // still write there.
  const Volume<T> src(kExtent), dst(kExtent);
  const WarpAffineCoeffs3D matrix = Oblique(kExtent);
  Measure(state, dst.voxels.size(), [&] {
    return warp(src.planes.data(), kExtent, src.Step(), src.Whole(), dst.planes.data(), dst.Step(), dst.Whole(),
                &matrix, kCode, nullptr);
  });
}

template <class T, i32 kCode, const VeskVolume& kExtent = kScan>
void Remap(benchmark::State& state) {
  const auto remap = std::get<sizeof(T) / 2>(std::tuple{&veskRemap_8u_C1PV, &veskRemap_16u_C1PV, &veskRemap_32f_C1PV});
  const Volume<T> src(kExtent), dst(kExtent);
  Volume<f32> xMap(kExtent), yMap(kExtent), zMap(kExtent);
  for (i32 i = 0; i < std::ssize(dst.voxels); ++i) {
    // Undoes i = x + width * (y + height * z). In the scan, i = 43,210 gives x = 10, then 225
    // whole rows, which are y = 1 in plane z = 1.
    const i32 x = i % kExtent.width, y = i / kExtent.width % kExtent.height, z = i / kExtent.width / kExtent.height;
    // Each coordinate strays up to three voxels from its own place, so near a face the maps can
    // point outside the source. They are filled before the timing starts.
    xMap.voxels[i] = static_cast<f32>(x + 3 * std::sin(y / 17.0 + z / 23.0));
    yMap.voxels[i] = static_cast<f32>(y + 3 * std::sin(x / 19.0 + z / 13.0));
    zMap.voxels[i] = static_cast<f32>(z + 3 * std::sin(x / 29.0 + y / 11.0));
  }
  Measure(state, dst.voxels.size(), [&] {
    return remap(src.planes.data(), kExtent, src.Step(), src.Whole(), xMap.planes.data(), yMap.planes.data(),
                 zMap.planes.data(), xMap.Step(), dst.planes.data(), dst.Step(), kExtent, kCode);
  });
}

BENCHMARK(Warp<u8, InterNearest>);
BENCHMARK(Warp<u8, InterLinear>);
BENCHMARK(Warp<f32, InterLinear>);
BENCHMARK(Warp<u16, InterCubicCatmullRom>);
BENCHMARK(Warp<f32, InterCubicBSpline>);
BENCHMARK(Warp<u16, InterLinear, kPlane>);
BENCHMARK(Remap<u16, InterNearest>);
BENCHMARK(Remap<f32, InterLinear>);
BENCHMARK(Remap<u8, InterCubicCatmullRom>);
BENCHMARK(Remap<u8, InterLinear, kPlane>);

}  // namespace
}  // namespace vesk::bench
