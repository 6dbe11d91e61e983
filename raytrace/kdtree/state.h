// What the SAH build works on: triangles clipped to polygons, and the pools that hold them.
#pragma once

#include <span>

#include "raytrace/kdtree/pack.h"
#include "raytrace/kdtree/pools.h"
#include "raytrace/mesh.h"

namespace vesk {

// A triangle, cut by the six faces of a box.
constexpr int kMaxPolygonVertices = 9;

// The x, y and z of a vertex of the mesh, or of one on the vertex stack.
using VertexRef = const f32*;

// The part of a triangle that lies in a node: a convex polygon.
struct KDTreeBuildTriangle {
  Box extent;  // Never NaN.
  i32 triangle;
  i32 vertexCount;
  VertexRef* vertices;

  bool IsPlanar(int axis) const { return extent.lo[axis] == extent.hi[axis]; }
};

using Records = std::span<KDTreeBuildTriangle>;

// The arrays of the polygons' vertices. Those of finished leaves are used again.
class VertexArrayPool {
 public:
  explicit VertexArrayPool(Budget& budget) : chunks_(budget) {}

  // Null if the budget or the memory has run out.
  VertexRef* Take(i32 count) {
    VertexRef*& head = free_[count];
    return head == nullptr ? chunks_.Take(count) : std::exchange(head, Load<VertexRef*>(head));
  }

  // A free array holds the link to the next one.
  void Return(VertexRef* array, i32 count) { Store(array, std::exchange(free_[count], array)); }

 private:
  ChunkPool<VertexRef, 4> chunks_;
  VertexRef* free_[kMaxPolygonVertices + 1] = {};
};

// Room to sort the records' extents along one axis. Each array has an element for every triangle.
struct SortArrays {
  Block<f32> starts, ends, planars;
  Block<u32> scratch;
};

// The tree under construction, which outlives the rest of the builder's state.
struct BuildTree {
  explicit BuildTree(Budget& budget) : nodes(budget), indices(budget) {}

  KDTreeBuildNode root;
  ChunkPool<KDTreeBuildNode, 12> nodes;
  ChunkPool<i32, 4> indices;
};

struct KDTreeBuildState {
  // The least budget with which a build starts.
  static i64 FixedNeed(i32 vertexCount, i32 triangleCount);

  // The budget's status tells whether every block was allocated.
  KDTreeBuildState(Budget& buildBudget, i32 vertexCount, i32 triangleCount);

  Budget& budget;
  SortArrays sorting;
  StackPool<KDTreeBuildTriangle, 12> records;
  StackPool<Vec3<f32>, 12> vertices;
  VertexArrayPool vertexArrays;
};

}  // namespace vesk
