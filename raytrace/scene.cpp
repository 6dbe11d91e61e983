// The records that describe a scene besides its tree: the padded box and the triangle accelerators.
//
// The accelerator is the projection test of Wald, "Realtime Ray Tracing and Interactive Global Illumination", 2004.
#include <cfloat>
#include <cmath>

#include "raytrace/accel.h"
#include "raytrace/mesh.h"

namespace vesk {
namespace {

static_assert(sizeof(TriangleAccel) == 40);

// As a fraction of the largest coordinate magnitude.
constexpr f64 kBoxPadding = 1e-4F;

Box Padded(Box box) {
  f32 magnitude = FLT_MIN;
  for (int axis = 0; axis < kAxes; ++axis) {
    magnitude = std::max({magnitude, std::abs(box.lo[axis]), std::abs(box.hi[axis])});
  }
  const f64 pad = magnitude * kBoxPadding;
  for (int axis = 0; axis < kAxes; ++axis) {
    box.lo[axis] = static_cast<f32>(box.lo[axis] - pad);
    box.hi[axis] = static_cast<f32>(box.hi[axis] + pad);
  }
  return box;
}

TriangleAccel MakeAccel(const TriangleEdges& triangle) {
  const Vec3d normal = triangle.Normal();
  const ProjectionAxes axes = ProjectionAxes::Along(DominantAxis(normal));
  const auto [k, p, q] = axes;
  if (normal[k] == 0) return {};

  const f64 inverse = 1 / normal[k];
  // For y, the axes p and q are not in cyclic order.
  const f64 edgeScale = k == kY ? -inverse : inverse;
  const bool aligned = std::abs(normal[p]) < DBL_EPSILON && std::abs(normal[q]) < DBL_EPSILON;
  return {.code = axes.Code() | (aligned ? kAxisAlignedFlag : 0),
          .nP = aligned ? 0 : static_cast<f32>(normal[p] * inverse),
          .planeK = static_cast<f32>(triangle.v2[k]),
          .nQ = aligned ? 0 : static_cast<f32>(normal[q] * inverse),
          .v2P = static_cast<f32>(triangle.v2[p]),
          .v2Q = static_cast<f32>(triangle.v2[q]),
          .e2P = static_cast<f32>(triangle.e2[p] * edgeScale),
          .e2Q = static_cast<f32>(triangle.e2[q] * edgeScale),
          .e1P = static_cast<f32>(triangle.e1[p] * edgeScale),
          .e1Q = static_cast<f32>(triangle.e1[q] * edgeScale)};
}

}  // namespace
}  // namespace vesk

using namespace vesk;

extern "C" VeskStatus veskSetBoundBox_32f(const f32* vertices, i32 count, BoundBox* box) {
  if (AnyNull(vertices, box)) return StatusNullPointer;
  Box exact = {{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
  exact.Include(vertices, count);
  *box = std::bit_cast<BoundBox>(Padded(exact));
  return StatusOk;
}

extern "C" VeskStatus veskTriangleAccelGetSize(i32* size) {
  if (size == nullptr) return StatusNullPointer;
  *size = sizeof(TriangleAccel);
  return StatusOk;
}

extern "C" VeskStatus veskTriangleAccelInit(TriangleAccel* accel, const f32* vertices, const i32* triangles,
                                            i32 count) {
  if (AnyNull(accel, vertices, triangles)) return StatusNullPointer;
  for (i32 i = 0; i < count; ++i) accel[i] = MakeAccel(TriangleEdges({vertices, triangles}, i));
  return StatusOk;
}
