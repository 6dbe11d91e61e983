// Traces blocks of rays from one origin, tile by tile.
#pragma once

#include "raytrace/ray.h"

namespace vesk {

// It has at least one ray.
struct RayBlock {
  Vec3d origin;
  Planes<const f32> dir;
  ImageSize size;

  ptrdiff_t Count() const { return ptrdiff_t{size.width} * size.height; }
};

void IntersectEye(const VeskIntersectContext& scene, const RayBlock& block, const HitArrays& hits);
void IntersectAnyWorker_32f(const VeskIntersectContext& scene, const RayBlock& block, i32* occluder, i32* mask);
void IntersectMultiple(const VeskIntersectContext& scene, const RayBlock& block, const HitArrays& hits, i32 depth);

}  // namespace vesk
