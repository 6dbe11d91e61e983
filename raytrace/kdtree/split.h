// Grows the tree from the root's records.
#pragma once

#include "raytrace/kdtree/state.h"

namespace vesk {

struct SplitLimits {
  f32 quality;
  i32 maxDepth;
};

// `records` is not empty, lies on top of the record stack and is overwritten. Returns the budget's status if a pool
// runs out, and StatusInternalError if a partition does not give the counts that were planned.
VeskStatus KDTreeSplitSAH(KDTreeBuildState& state, BuildTree& tree, Records records, const Box& box,
                          SplitLimits limits);

}  // namespace vesk
