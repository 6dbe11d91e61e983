// Normals of triangles, and of the surface where rays hit it.
#include <cfloat>
#include <cmath>

#include "frame/addressing.h"
#include "raytrace/mesh.h"

namespace vesk {
namespace {

// The cross product is twice the area long, so this gives a zero vector for a doubled area below
// about 1.5e-8. Perpendicular edges of 1e-4 have a squared length of 1e-16, which is under
// DBL_EPSILON. NaN fails the comparison and passes through.
Vec3d UnitNormal(const TriangleEdges& triangle) {
  const Vec3d normal = triangle.Normal();
  const f64 squared = Dot(normal, normal);
  return squared < DBL_EPSILON ? Vec3d{} : normal / std::sqrt(squared);
}

// `corners` names the three normals to blend.
Vec3d BlendedNormal(const f32* normals, const i32* corners, f64 u, f64 v) {
  const auto normalAt = [&](int corner) { return Widen(normals + ptrdiff_t{kAxes} * corners[corner]); };
  // The weights go to the corners in the order of Hit: u to the first, v to the second, the rest
  // to the third.
  const Vec3d blend = (normalAt(0) * u + normalAt(1) * v) + normalAt(2) * RoundToFloat((1 - u) - v);
  const f64 squared = RoundToFloat(Dot(blend, blend));
  // Opposed normals can cancel out, and such a blend becomes zero instead of being scaled up from
  // rounding noise.
  return squared < FLT_EPSILON ? Vec3d{} : blend / RoundToFloat(std::sqrt(squared));
}

}  // namespace
}  // namespace vesk

using namespace vesk;

extern "C" VeskStatus veskTriangleNormal_32f(const f32* vertices, const i32* triangles, f32* norm, i32 count) {
  if (AnyNull(vertices, triangles, norm)) return StatusNullPointer;
  for (i32 i = 0; i < count; ++i) {
    StoreRounded(norm + ptrdiff_t{kAxes} * i, UnitNormal(TriangleEdges({vertices, triangles}, i)));
  }
  return StatusOk;
}

extern "C" VeskStatus veskSurfFlatNormal_32f(const f32* trnglNorm, const i32* trngl, f32* const norm[3], i32 len) {
  if (AnyNull(trnglNorm, trngl)) return StatusNullPointer;
  if (len < 1) return StatusOk;
  if (norm == nullptr || Planes(norm) == nullptr) return StatusNullPointer;

  f32* const planes[] = {norm[kX], norm[kY], norm[kZ]};
  for (i32 i = 0; i < len; ++i) {
    const ptrdiff_t triangle = trngl[i];
    // As words, so that every NaN keeps its bits.
    for (int axis = 0; axis < kAxes; ++axis) {
      // A negative index, such as kNoTriangle, stores zero bits, and the load is then not
      // evaluated, so nothing ahead of trnglNorm is read.
      Store<u32>(planes[axis] + i, triangle < 0 ? 0 : Load<u32>(trnglNorm + kAxes * triangle + axis));
    }
  }
  return StatusOk;
}

extern "C" VeskStatus veskSurfSmoothNormal_32f(const f32* vertNorm, const i32* index, const i32* trngl,
                                               const f32* const hit[2], f32* const norm[3], i32 len, i32 stride) {
  if (AnyNull(vertNorm, index, trngl, hit, norm)) return StatusNullPointer;
  if (len < 1) return StatusOk;
  const Planes normals(norm);
  if (AnyNull(hit[0], hit[1], normals)) return StatusNullPointer;

  for (i32 i = 0; i < len; ++i) {
    const ptrdiff_t triangle = trngl[i];
    // Triangle 5 with a stride of 4 reads entries 20 to 22 of index. The product is formed in
    // ptrdiff_t, so it may exceed 32 bits.
    normals.Set(i, triangle < 0 ? Vec3d{} : BlendedNormal(vertNorm, index + triangle * stride, hit[0][i], hit[1][i]));
  }
  return StatusOk;
}
