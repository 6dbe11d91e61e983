// The caller's triangle mesh, and axis-aligned boxes.
#pragma once

#include <bit>

#include "raytrace/vec3.h"
#include "vesk/vesk.h"

namespace vesk {

constexpr int kCorners = 3;

struct Mesh {
  static constexpr ptrdiff_t kWordsPerTriangle = 4;

  const f32* vertices;
  const i32* triangles;

  const f32* Vertex(ptrdiff_t index) const { return vertices + kAxes * index; }
  i32 CornerIndex(i32 triangle, int corner) const { return triangles[kWordsPerTriangle * triangle + corner]; }
  const f32* Corner(i32 triangle, int corner) const { return Vertex(CornerIndex(triangle, corner)); }
};

// A triangle as its third corner and the edges from there to the first and the second.
struct TriangleEdges {
  TriangleEdges(const Mesh& mesh, i32 triangle)
      : v2(Widen(mesh.Corner(triangle, 2))),
        e1(Widen(mesh.Corner(triangle, 0)) - v2),
        e2(Widen(mesh.Corner(triangle, 1)) - v2) {}

  // Its length is twice the triangle's area.
  Vec3d Normal() const { return Cross(e1, e2); }

  Vec3d v2, e1, e2;
};

// A BoundBox that can be indexed by axis.
struct Box {
  f32 lo[kAxes], hi[kAxes];

  static Box Of(const BoundBox& box) { return std::bit_cast<Box>(box); }
  static Box Around(const f32* point) { return {{point[kX], point[kY], point[kZ]}, {point[kX], point[kY], point[kZ]}}; }

  Vec3d Size() const { return Widen(hi) - Widen(lo); }

  // Only a coordinate strictly outside moves a bound: NaN does not, and of two zeros the first stays.
  void Include(const Box& other) {
    for (int axis = 0; axis < kAxes; ++axis) {
      lo[axis] = std::min(lo[axis], other.lo[axis]);
      hi[axis] = std::max(hi[axis], other.hi[axis]);
    }
  }

  void Include(const f32* points, i32 count) {
    for (ptrdiff_t i = 0; i < count; ++i) Include(Around(points + kAxes * i));
  }

  bool Contains(const Box& other) const {
    for (int axis = 0; axis < kAxes; ++axis) {
      if (other.lo[axis] < lo[axis] || other.hi[axis] > hi[axis]) return false;
    }
    return true;
  }
};

}  // namespace vesk
