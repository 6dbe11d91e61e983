#include "raytrace/kdtree/clip.h"

#include <cmath>

namespace vesk {
namespace {

// An edge that runs less than this along an axis is cut in its middle.
constexpr f64 kShortestRun = 1e-5F;

// Has room for the worst that one cut can do to a polygon of full size, convex or not.
struct Polygon {
  static constexpr int kRoom = 2 * kMaxPolygonVertices;

  void Append(VertexRef vertex) { vertices[count++] = vertex; }
  VertexRef* begin() { return vertices; }
  VertexRef* end() { return vertices + count; }

  VertexRef vertices[kRoom];
  i32 count = 0;
};

Polygon PolygonOf(const Mesh& mesh, i32 triangle) {
  Polygon polygon;
  for (int corner = 0; corner < kCorners; ++corner) polygon.Append(mesh.Corner(triangle, corner));
  return polygon;
}

// Writes the point where the edge from `start` to `end` meets a plane.
VertexRef PointOnPlane(VertexRef start, VertexRef end, int axis, f32 plane, Vec3<f32>* point) {
  const Vec3d from = Widen(start);
  const f64 run = f64{end[axis]} - start[axis];
  const f64 t = std::abs(run) < kShortestRun ? 0.5 : (f64{plane} - start[axis]) / run;
  StoreRounded(point->c, (Widen(end) - from) * t + from);
  (*point)[axis] = plane;
  return point->c;
}

VeskStatus MakeRecord(i32 triangle, const Polygon& polygon, KDTreeBuildTriangle& record, KDTreeBuildState& state) {
  if (polygon.count > kMaxPolygonVertices) return StatusInternalError;
  VertexRef* array = state.vertexArrays.Take(polygon.count);
  if (array == nullptr) return state.budget.Status();

  Box extent = Box::Around(polygon.vertices[0]);
  for (int i = 0; i < polygon.count; ++i) {
    array[i] = polygon.vertices[i];
    extent.Include(Box::Around(array[i]));
  }
  record = {extent, triangle, polygon.count, array};
  return StatusOk;
}

bool HasNaN(VertexRef vertex) { return std::isnan(vertex[kX]) || std::isnan(vertex[kY]) || std::isnan(vertex[kZ]); }

VeskStatus PushRootRecord(i32 triangle, Polygon& polygon, const Box& box, KDTreeBuildState& state) {
  KDTreeBuildTriangle* record = state.records.Take(1);
  if (record == nullptr) return state.budget.Status();
  const VeskStatus status = MakeRecord(triangle, polygon, *record, state);
  // No ray can hit such a triangle. As a point in the root's corner it is never clipped and upsets no comparison.
  if (std::any_of(polygon.begin(), polygon.end(), HasNaN)) record->extent = Box::Around(box.lo);
  return status;
}

// Clips one triangle to a box, slab by slab (Sutherland and Hodgman, "Reentrant Polygon Clipping", 1974).
class BoxClipper {
 public:
  explicit BoxClipper(const Box& box) : box_(box) {}

  // The new vertices of the result belong to the clipper.
  Polygon Clip(Polygon polygon) {
    for (int axis = 0; axis < kAxes && polygon.count >= kCorners && polygon.count <= kMaxPolygonVertices; ++axis) {
      polygon = ClipToSlab(polygon, axis);
    }
    return polygon;
  }

  bool Owns(VertexRef vertex) const {
    return std::any_of(points_, points_ + pointCount_, [=](const Vec3<f32>& point) { return point.c == vertex; });
  }

 private:
  Polygon ClipToSlab(const Polygon& polygon, int axis) {
    const f32 lo = box_.lo[axis], hi = box_.hi[axis];
    Polygon clipped;
    for (int i = 0; i < polygon.count; ++i) {
      const VertexRef start = polygon.vertices[i], end = polygon.vertices[(i + 1) % polygon.count];
      const f32 from = start[axis], to = end[axis];
      if (lo <= from && from <= hi) clipped.Append(start);
      const bool falling = to <= from;
      for (const f32 plane : {falling ? hi : lo, falling ? lo : hi}) {
        if (falling ? to < plane && plane < from : from < plane && plane < to) {
          clipped.Append(PointOnPlane(start, end, axis, plane, &points_[pointCount_++]));
        }
      }
    }
    return clipped;
  }

  Box box_;
  Vec3<f32> points_[kAxes * Polygon::kRoom];
  int pointCount_ = 0;
};

// Where an edge meets a split. Null if the vertex stack is full.
VertexRef NewVertex(VertexRef start, VertexRef end, int axis, f32 split, KDTreeBuildState& state) {
  Vec3<f32>* point = state.vertices.Take(1);
  return point == nullptr ? nullptr : PointOnPlane(start, end, axis, split, point);
}

int FirstVertexAt(const KDTreeBuildTriangle& record, int axis, f32 coordinate) {
  int i = 0;
  while (record.vertices[i][axis] != coordinate) ++i;
  return i;
}

}  // namespace

VeskStatus RecordTriangles(const Mesh& mesh, i32 triangleCount, const Box& box, KDTreeBuildState& state) {
  for (i32 triangle = 0; triangle < triangleCount; ++triangle) {
    Polygon polygon = PolygonOf(mesh, triangle);
    if (const VeskStatus status = PushRootRecord(triangle, polygon, box, state); status != StatusOk) return status;
  }
  return StatusOk;
}

VeskStatus KDTreeClipToBounds(const Mesh& mesh, i32 triangleCount, const Box& box, KDTreeBuildState& state) {
  for (i32 triangle = 0; triangle < triangleCount; ++triangle) {
    BoxClipper clipper(box);
    Polygon polygon = clipper.Clip(PolygonOf(mesh, triangle));
    if (polygon.count < kCorners) continue;
    for (VertexRef& vertex : polygon) {
      if (!clipper.Owns(vertex)) continue;
      Vec3<f32>* kept = state.vertices.Take(1);
      if (kept == nullptr) return state.budget.Status();
      *kept = Load<Vec3<f32>>(vertex);
      vertex = kept->c;
    }
    if (const VeskStatus status = PushRootRecord(triangle, polygon, box, state); status != StatusOk) return status;
  }
  return StatusOk;
}

VeskStatus KDTreeClipPolygon(const KDTreeBuildTriangle& record, KDTreeBuildTriangle& lower, KDTreeBuildTriangle& upper,
                             f32 split, int axis, KDTreeBuildState& state) {
  // Once round the outline from its lowest vertex. The first walk ends before the highest, the second before the
  // lowest.
  const int count = record.vertexCount;
  const int lowest = FirstVertexAt(record, axis, record.extent.lo[axis]);
  const int highest = (FirstVertexAt(record, axis, record.extent.hi[axis]) - lowest + count) % count;
  const auto outline = [&](int i) { return record.vertices[lowest + i < count ? lowest + i : lowest + i - count]; };

  Polygon below, above;
  int i = 0;
  // Joins both halves where the outline meets the split, just before vertex i or in it.
  const auto cross = [&] {
    const VertexRef start = outline(i - 1), end = outline(i);
    const VertexRef point = end[axis] == split ? outline(i++) : NewVertex(start, end, axis, split, state);
    below.Append(point);
    above.Append(point);
  };
  while (outline(i)[axis] < split) below.Append(outline(i++));
  cross();
  while (i <= highest || outline(i)[axis] > split) above.Append(outline(i++));
  cross();
  while (i < count) below.Append(outline(i++));

  if (state.budget.Status() != StatusOk) return state.budget.Status();
  const i32 triangle = record.triangle;
  const VeskStatus status = MakeRecord(triangle, below, lower, state);
  return status == StatusOk ? MakeRecord(triangle, above, upper, state) : status;
}

}  // namespace vesk
