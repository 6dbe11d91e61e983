#include "image/warp/spans.h"

#include <cmath>

#include "image/warp/polygon.h"

namespace vesk {
namespace {

// A pixel centre this near to the left or right side counts as inside. Rows have no such tolerance.
constexpr f64 kSpanTolerance = 1e-13;

WarpRowSpan SpanBetween(f64 left, f64 right, WholeRange columns) {
  const WholeRange span = WholeNumbersBetween(left, right, columns);
  return {span.first, span.last};
}

WarpRowSpan TolerantSpanBetween(f64 left, f64 right, WholeRange columns) {
  f64 start = std::ceil(left);
  f64 end = std::floor(right);
  if (left + 1 - start < kSpanTolerance) start -= 1;
  if (end + (1 - right) < kSpanTolerance) end += 1;
  return SpanBetween(start, end, columns);
}

// One side of a polygon, followed edge by edge from the top vertex down.
class Chain {
 public:
  Chain(const ClipPolygon& polygon, i32 top, i32 direction) : polygon_(polygon), direction_(direction), end_(top) {}

  f64 EndY() const { return polygon_[end_].y; }
  bool Meets(const Chain& other) const { return end_ == other.end_; }
  f64 XAt(f64 y) const { return (y - start_.y) * slope_ + start_.x; }

  // Moves on to the next edge that is not horizontal. False if horizontal edges lead to the end of the other chain.
  bool Advance(const Chain& other) {
    do {
      start_ = polygon_[end_];
      end_ = (end_ + direction_ + polygon_.size()) % polygon_.size();
      if (const WarpPoint edge = polygon_[end_] - start_; edge.y != 0) {
        slope_ = edge.x / edge.y;
        return true;
      }
    } while (!Meets(other));
    return false;
  }

 private:
  const ClipPolygon& polygon_;
  i32 direction_, end_;
  WarpPoint start_ = {};
  f64 slope_ = 0;
};

// The vertices are finite, so that every round moves a chain towards the other.
void ScanConvertConvexPolygon(const ClipPolygon& polygon, Orientation orientation, WholeRange columns, RowSpans& rows) {
  // A polygon that lies on one row has no edge to follow, and keeps this first span.
  const f64 x0 = polygon[0].x, x1 = polygon[1].x;
  rows[rows.firstRow] = SpanBetween(std::min(x0, x1), std::max(x0, x1), columns);

  const auto higher = [](WarpPoint a, WarpPoint b) { return a.y < b.y; };
  const auto top = static_cast<i32>(std::min_element(polygon.begin(), polygon.end(), higher) - polygon.begin());
  Chain backward(polygon, top, -1), forward(polygon, top, 1);
  const Chain& left = orientation == Orientation::kClockwise ? backward : forward;
  const Chain& right = orientation == Orientation::kClockwise ? forward : backward;
  f64 nextRow = polygon[top].y;
  do {
    const f64 backwardY = backward.EndY(), forwardY = forward.EndY();
    if (backwardY <= forwardY && !backward.Advance(forward)) return;
    if (forwardY <= backwardY && !forward.Advance(backward)) return;
    const f64 nextCorner = std::min(backward.EndY(), forward.EndY());
    const WholeRange band = WholeNumbersBetween(nextRow, nextCorner, {rows.firstRow, rows.lastRow});
    for (i32 y = band.first; y <= band.last; ++y) rows[y] = TolerantSpanBetween(left.XAt(y), right.XAt(y), columns);
    nextRow = std::floor(nextCorner) + 1;
  } while (!backward.Meets(forward));
}

// All of them empty; null if there is no memory.
Block<WarpRowSpan> AllocateSpans(i32 count) {
  const CheckedSize words = CheckedSize(count) * i64{sizeof(WarpRowSpan) / sizeof(i32)};
  Block<WarpRowSpan> spans(words.Fits() ? reinterpret_cast<WarpRowSpan*>(Malloc_32s(words.Value())) : nullptr);
  if (spans) std::fill_n(spans.get(), count, WarpRowSpan{0, -1});
  return spans;
}

}  // namespace

VeskStatus BuildRowSpans(const WarpQuad& quad, InclusiveRect rect, Orientation orientation, RowSpans& rows) {
  const ClipPolygon polygon = ClipPolygonToRect(quad, rect);
  if (polygon.size() == 0) return StatusNoDstOverlap;
  const auto finite = [](WarpPoint vertex) { return std::isfinite(vertex.x) && std::isfinite(vertex.y); };
  if (!std::all_of(polygon.begin(), polygon.end(), finite)) return StatusBadCoeffs;

  const auto [min, max] = BoundingBox(polygon);
  const WholeRange band = WholeNumbersBetween(min.y, max.y, RowsOf(rect));
  if (band.Empty() || WholeNumbersBetween(min.x, max.x, ColumnsOf(rect)).Empty()) return StatusNoDstOverlap;
  rows = {band.first, band.last, AllocateSpans(band.last - band.first + 1)};
  if (!rows.spans) return StatusNoMemory;
  ScanConvertConvexPolygon(polygon, orientation, ColumnsOf(rect), rows);
  return StatusOk;
}

}  // namespace vesk
