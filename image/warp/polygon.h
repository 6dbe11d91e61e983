// A quadrangle cut to a rectangle, after Sutherland and Hodgman, "Reentrant Polygon Clipping" (1974).
#pragma once

#include <array>

#include "image/warp/quad.h"

namespace vesk {

class ClipPolygon {
 public:
  i32 size() const { return count_; }
  const WarpPoint* begin() const { return vertices_.data(); }
  const WarpPoint* end() const { return begin() + count_; }
  // Indices go round, from -size() on.
  WarpPoint operator[](i32 index) const { return vertices_[(index + count_) % count_]; }

  void Append(WarpPoint vertex) { vertices_[count_++] = vertex; }

 private:
  // A convex polygon gains one vertex from each of four cuts. One that rounding has bent can grow by half each time.
  static constexpr i32 kCapacity = 19;

  std::array<WarpPoint, kCapacity> vertices_ = {};
  i32 count_ = 0;
};

struct PolygonBounds {
  WarpPoint min, max;
};

// The polygon is not empty.
PolygonBounds BoundingBox(const ClipPolygon& polygon);

// Keeps the order of the corners. With extreme corners, rounding can leave a vertex far outside `rect` or not finite.
ClipPolygon ClipPolygonToRect(const WarpQuad& quad, InclusiveRect rect);

// The whole numbers from `first` to `last`; none if `first` is the greater.
struct WholeRange {
  i32 first, last;

  bool Empty() const { return first > last; }
};

// Those of `limits` that lie from `low` to `high`, which may be any doubles; none for NaN. `limits` ends below 2^31
// - 1.
WholeRange WholeNumbersBetween(f64 low, f64 high, WholeRange limits);

constexpr WholeRange ColumnsOf(InclusiveRect rect) { return {rect.left, rect.right}; }
constexpr WholeRange RowsOf(InclusiveRect rect) { return {rect.top, rect.bottom}; }

}  // namespace vesk
