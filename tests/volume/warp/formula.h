// The warp's arguments as a record, and its positions, one voxel at a time.
#pragma once

#include "tests/volume/remap/formula.h"

namespace vesk::test {

// Packs the arguments of one warp call so that a test can alter single fields before running it,
// and computes separately what the call should write. The matrix maps source to destination, so
// the expected voxels come from its inverse: each destination voxel is taken back to a source
// position and sampled there. Results are compared bit for bit, so the order of the floating-point
// operations is part of the expectation.
constexpr WarpAffineCoeffs3D Shift(f64 x, f64 y, f64 z) { return {{{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, 1, z}}}; }

template <class T>
struct WarpCall {
  WarpCall(const StridedVolume<T>& from, const StridedVolume<T>& to, const WarpAffineCoeffs3D& by, i32 interpolation)
      : src(from.Planes()),
        srcVolume(from.Extent()),
        srcStep(from.Step()),
        srcVoi(from.Whole()),
        dst(to.Planes()),
        dstStep(to.Step()),
        dstVoi(to.Whole()),
        matrix(by),
        code(interpolation) {}

  VeskStatus Run() const {
    constexpr std::tuple kExports = {&veskWarpAffine_8u_C1PV, &veskWarpAffine_16u_C1PV, &veskWarpAffine_32f_C1PV};
    // Sizes of 1, 2 and 4 bytes pick entries 0, 1 and 2.
    return std::get<sizeof(T) / 2>(kExports)(src, srcVolume, srcStep, srcVoi, dst, dstStep, dstVoi,
                                             matrix ? &*matrix : nullptr, code, nullptr);
  }

  const T* const* src;
  VeskVolume srcVolume;
  i32 srcStep;
  VeskCuboid srcVoi;
  T* const* dst;
  i32 dstStep;
  VeskCuboid dstVoi;
  // When empty, Run passes a null matrix; Warped needs it set.
  std::optional<WarpAffineCoeffs3D> matrix;
  i32 code;
};

inline WarpAffineCoeffs3D Inverse(const WarpAffineCoeffs3D& matrix) {
  const auto [c00, c01, c02, c03] = matrix.c[0];
  const auto [c10, c11, c12, c13] = matrix.c[1];
  const auto [c20, c21, c22, c23] = matrix.c[2];
  const f64 a00 = c11 * c22 - c21 * c12, m01 = c22 * c10 - c12 * c20, m02 = c21 * c10 - c11 * c20;
  // A product with this reciprocal can round differently from a division by the determinant.
  // Nothing here tests for a zero determinant.
  const f64 r = 1 / ((c00 * a00 - c01 * m01) + m02 * c02);
  const f64 u = c12 * c23 - c22 * c13, v = c23 * c02 - c22 * c03, w = c02 * c13 - c12 * c03;
  const f64 z = (c00 * (c11 * c23 - c21 * c13) - c10 * (c23 * c01 - c21 * c03)) + (c13 * c01 - c11 * c03) * c20;
  return {{{a00 * r, (c22 * c01 - c21 * c02) * -r, (c01 * c12 - c11 * c02) * r, ((c01 * u - c11 * v) + c21 * w) * -r},
           {-(m01 * r), (c22 * c00 - c20 * c02) * r, (c12 * c00 - c02 * c10) * -r, ((u * c00 - v * c10) + w * c20) * r},
           {m02 * r, (c21 * c00 - c20 * c01) * -r, (c11 * c00 - c10 * c01) * r, z * -r}}};
}

// What a fresh destination box holds after the call, x fastest.
template <class T>
std::vector<T> Warped(const StridedVolume<T>& src, const WarpCall<T>& call) {
  const SamplingFormula<T> formula(src, call.srcVoi, call.code, true);
  const WarpAffineCoeffs3D inverse = Inverse(*call.matrix);
  const auto advanced = [&](Xyz p, int column, f64 times = 1) {
    for (int k = 0; k < 3; ++k) p[k] += inverse.c[k][column] * times;
    return p;
  };
  const VeskCuboid box = call.dstVoi;
  std::vector<T> voxels;
  // The translation is added between the y and z terms; another order can move a position across a
  // face.
  Xyz plane = advanced(advanced(advanced({}, 1, box.y), 3), 2, box.z);
  for (i32 z = 0; z < box.depth; ++z, plane = advanced(plane, 2)) {
    Xyz row = plane;
    for (i32 y = 0; y < box.height; ++y, row = advanced(row, 1)) {
      Xyz p = advanced(row, 0, box.x);
      // Positions grow by repeated addition, so rounding accumulates along the row. Where the
      // formula yields no value, the voxel keeps its unwritten mark.
      for (i32 x = 0; x < box.width; ++x, p = advanced(p, 0)) voxels.push_back(formula.At(p).value_or(Unwritten<T>()));
    }
  }
  return voxels;
}

}  // namespace vesk::test
