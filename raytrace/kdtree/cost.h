// Chooses a node's split by the surface area heuristic (MacDonald and Booth, "Heuristics for Ray Tracing Using Space
// Subdivision", 1990).
#pragma once

#include <optional>

#include "raytrace/kdtree/sweep.h"

namespace vesk {

// The cheapest split of a node that has records, or nothing if it gains too little over a leaf.
std::optional<SplitCandidate> FindSplit(Records records, const Box& box, f32 quality, const SortArrays& arrays);

}  // namespace vesk
