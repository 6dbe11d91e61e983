/*
 * Cuts a quadrangle to a rectangle by four one-sided cuts, each working on the result of the one
 * before, and then drops vertices that repeat their predecessor. It also finds the bounds of a
 * polygon and the whole numbers within an interval.
 */
#include "image/warp/polygon.h"

#include <cmath>

namespace vesk {
namespace {

using Axis = f64 WarpPoint::*;

// Keeps the side of `edge` where the coordinate kCut is greater (kInward = 1) or less (kInward = -1). `bound` is the
// farthest that the uncut polygon reaches the other way.
template <Axis kCut, Axis kAlong, int kInward>
ClipPolygon ClipPass(const ClipPolygon& polygon, f64 bound, f64 edge) {
  // Multiplying by kInward turns both comparisons round for the bottom and right cuts. A point
  // exactly on the edge is neither outside nor inside: it is kept and causes no crossing.
  const auto outside = [edge](f64 coordinate) { return kInward * coordinate < kInward * edge; };
  const auto inside = [edge](f64 coordinate) { return kInward * coordinate > kInward * edge; };
  if (!outside(bound)) return polygon;
  ClipPolygon kept;
  for (i32 k = 0; k < polygon.size(); ++k) {
    const WarpPoint p = polygon[k];
    const WarpPoint q = polygon[k + 1];
    if ((inside(p.*kCut) && outside(q.*kCut)) || (outside(p.*kCut) && inside(q.*kCut))) {
      WarpPoint crossing = {};
      // The cut coordinate is set, not computed, so edges along the border come out exactly level
      // or upright. From (0, -2) to (4, 2) with the edge at y = 0, x is 0 + 2 * 4 / 4 = 2. The
      // divisor is not 0, as p and q lie strictly on opposite sides.
      crossing.*kCut = edge;
      crossing.*kAlong = p.*kAlong + (edge - p.*kCut) * (q.*kAlong - p.*kAlong) / (q.*kCut - p.*kCut);
      kept.Append(crossing);
    }
    // The crossing goes in before q, which keeps the order of the outline; p was dealt with as the
    // q of another step.
    if (!outside(q.*kCut)) kept.Append(q);
  }
  return kept;
}

constexpr auto ClipPolygonTop = ClipPass<&WarpPoint::y, &WarpPoint::x, 1>;
constexpr auto ClipPolygonBottom = ClipPass<&WarpPoint::y, &WarpPoint::x, -1>;
constexpr auto ClipPolygonLeft = ClipPass<&WarpPoint::x, &WarpPoint::y, 1>;
constexpr auto ClipPolygonRight = ClipPass<&WarpPoint::x, &WarpPoint::y, -1>;

// The last vertex is not compared with the first.
ClipPolygon WithoutRepeats(const ClipPolygon& polygon) {
  ClipPolygon distinct;
  for (const WarpPoint vertex : polygon) {
    // The size is tested first because index -1, the latest vertex, has no meaning in an empty
    // polygon.
    if (distinct.size() == 0 || vertex != distinct[-1]) distinct.Append(vertex);
  }
  return distinct;
}

}  // namespace

PolygonBounds BoundingBox(const ClipPolygon& polygon) {
  PolygonBounds bounds = {polygon[0], polygon[0]};
  for (const WarpPoint vertex : polygon) {
    bounds.min = {std::min(bounds.min.x, vertex.x), std::min(bounds.min.y, vertex.y)};
    bounds.max = {std::max(bounds.max.x, vertex.x), std::max(bounds.max.y, vertex.y)};
  }
  return bounds;
}

ClipPolygon ClipPolygonToRect(const WarpQuad& quad, InclusiveRect rect) {
  ClipPolygon polygon;
  for (const WarpPoint corner : quad) polygon.Append(corner);
  // These bounds are those of the uncut quadrangle and serve all four cuts, so at worst a cut runs
  // that removes nothing.
  const auto [min, max] = BoundingBox(polygon);
  if (rect.top > max.y || rect.bottom < min.y || rect.left > max.x || rect.right < min.x) return {};
  polygon = ClipPolygonTop(polygon, min.y, rect.top);
  polygon = ClipPolygonBottom(polygon, max.y, rect.bottom);
  polygon = ClipPolygonLeft(polygon, min.x, rect.left);
  polygon = ClipPolygonRight(polygon, max.x, rect.right);
  return WithoutRepeats(polygon);
}

WholeRange WholeNumbersBetween(f64 low, f64 high, WholeRange limits) {
  if (std::isunordered(low, high)) return {limits.last + 1, limits.last};
  // Clamping before the cast keeps huge doubles within 32 bits, and the extra place at each end
  // lets a miss come out empty: with limits 0 to 9, the interval 12.3 to 20 gives first = 10 and
  // last = 9, while 2.2 to 5.8 gives 3 to 5.
  return {static_cast<i32>(std::clamp<f64>(std::ceil(low), limits.first, limits.last + 1)),
          static_cast<i32>(std::clamp<f64>(std::floor(high), limits.first - 1, limits.last))};
}

}  // namespace vesk
