// Chooses a node's split by the surface area heuristic (MacDonald and Booth, "Heuristics for Ray Tracing Using Space
// Subdivision", 1990; the sweep follows Wald and Havran, "On Building Fast kd-Trees for Ray Tracing", 2006).
#pragma once

#include <optional>

#include "raytrace/kdtree/state.h"

namespace vesk {

struct SplitCandidate {
  f64 cost;
  int axis;
  f32 split;
  i32 lowerCount, upperCount;
  int planarSide;  // kLower or kUpper: where the records go that lie in the split plane.
};

// The cheapest split of a node that has records, or nothing if it gains too little over a leaf.
std::optional<SplitCandidate> FindSplit(Records records, const Box& box, f32 quality, const SortArrays& arrays);

}  // namespace vesk
