// Makes the builder's records: of whole triangles, of triangles clipped to a box, and of the two halves of a record.
//
// All return the budget's status if a pool runs out, and StatusInternalError if rounding has bent a polygon so far that
// it outgrows kMaxPolygonVertices.
#pragma once

#include "raytrace/kdtree/state.h"

namespace vesk {

// These two push the root's records on the record stack, in triangle order. `box` is the root's.
VeskStatus RecordTriangles(const Mesh& mesh, i32 triangleCount, const Box& box, KDTreeBuildState& state);
// A triangle that does not overlap the box leaves no record.
VeskStatus KDTreeClipToBounds(const Mesh& mesh, i32 triangleCount, const Box& box, KDTreeBuildState& state);

// `record` reaches strictly across `split`. It may be the same object as either half.
VeskStatus KDTreeClipPolygon(const KDTreeBuildTriangle& record, KDTreeBuildTriangle& lower, KDTreeBuildTriangle& upper,
                             f32 split, int axis, KDTreeBuildState& state);

}  // namespace vesk
