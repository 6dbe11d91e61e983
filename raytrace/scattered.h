// Traces rays that have an origin each, and need have nothing in common.
#pragma once

#include "raytrace/ray.h"

namespace vesk {

struct ScatteredRays {
  Planes<const f32> origin, dir;
  ptrdiff_t count;
};

void IntersectScattered(const VeskIntersectContext& scene, const ScatteredRays& rays, const HitArrays& hits);

}  // namespace vesk
