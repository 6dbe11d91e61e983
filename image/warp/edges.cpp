/*
 * Cuts the quadrangle to the rectangle, then follows the outline of what is left and blends pixels
 * across each slanted edge. SmoothFlatEdge does the work for edges at least as wide as they are
 * high; steeper ones go through the same loop with points and canvas transposed. The element type
 * is settled once, as the blend function that a Canvas carries. Pixels are read and written in
 * place, so the warped pixels must already be in the destination.
 */
#include "image/warp/edges.h"

#include <cmath>

#include "image/channels.h"
#include "image/interp/store.h"
#include "image/warp/polygon.h"

namespace vesk {
namespace {

template <class T>
void BlendEdgePixel(DestPixel outside, DestPixel inside, f64 wOutside, f64 wInside) {
  for (i32 c = 0; c < outside.image.count; ++c) {
    const f64 blend = Load<T>(outside.Channel(c)) * wOutside + Load<T>(inside.Channel(c)) * wInside;
    Store(outside.Channel(c), RoundTo<T>(blend));
  }
}

// The destination as the pass sees it.
struct Canvas {
  DestChannels image;
  InclusiveRect rect;
  void (*blend)(DestPixel outside, DestPixel inside, f64 wOutside, f64 wInside);
};

template <class T>
Canvas MakeCanvas(DestImage dst, ChannelLayoutCode layout, InclusiveRect rect) {
  return {ChannelsOf(dst, layout == AC4 ? C4 : layout, sizeof(T)), rect, BlendEdgePixel<T>};
}

Canvas MakeCanvas(DestImage dst, WarpImageFormat format, InclusiveRect rect) {
  switch (format.Type()) {
    case Type8u: return MakeCanvas<u8>(dst, format.Layout(), rect);
    case Type32f: return MakeCanvas<f32>(dst, format.Layout(), rect);
    case Type64f: return MakeCanvas<f64>(dst, format.Layout(), rect);
    case Type16s: return MakeCanvas<i16>(dst, format.Layout(), rect);
    default: return MakeCanvas<u16>(dst, format.Layout(), rect);
  }
}

WarpPoint Transposed(WarpPoint point) { return {point.y, point.x}; }

Canvas Transposed(Canvas canvas) {
  // No pixel moves: with the steps exchanged, (x, y) addresses what was (y, x). The canvas is a
  // copy, so the caller's stays as it was.
  std::swap(canvas.image.pixelStep, canvas.image.rowStep);
  canvas.rect = {canvas.rect.top, canvas.rect.left, canvas.rect.bottom, canvas.rect.right};
  return canvas;
}

// Blends one pixel in each column that the edge from p to q crosses.
void SmoothFlatEdge(const Canvas& canvas, WarpPoint p, WarpPoint q, bool clockwise) {
  const f64 slope = (q.y - p.y) / (q.x - p.x);
  // Rows count downward, so a clockwise outline runs to the right along its top, with the outside
  // above it. The caller has ruled out q.x == p.x, which the slope divides by.
  const bool outsideIsAbove = (q.x > p.x) == clockwise;
  const WholeRange columns = WholeNumbersBetween(std::min(p.x, q.x), std::max(p.x, q.x), ColumnsOf(canvas.rect));
  for (i32 x = columns.first; x <= columns.last; ++x) {
    const f64 y = (x - p.x) * slope + p.y;
    // Contains also turns away NaN before the cast. As y is then not whole and lies within the
    // rectangle, the rows on both sides of it do too: y = 8.5 with a bottom of 9 uses rows 8 and
    // 9.
    if (!Contains(canvas.rect, x, y) || y == std::floor(y)) continue;
    const i32 above = static_cast<i32>(y);
    const i32 outside = outsideIsAbove ? above : above + 1;
    const i32 inside = outsideIsAbove ? above + 1 : above;
    // Each weight is the pixel's own distance from the edge: with y = 4.25 and the outside above,
    // row 4 keeps 0.25 of itself and takes 0.75 of row 5.
    canvas.blend({canvas.image, x, outside}, {canvas.image, x, inside}, std::abs(y - outside), std::abs(y - inside));
  }
}

}  // namespace

void SmoothWarpEdges(DestImage dst, WarpImageFormat format, const WarpQuad& quad, InclusiveRect rect,
                     Orientation orientation) {
  const ClipPolygon polygon = ClipPolygonToRect(quad, rect);
  if (polygon.size() < 3) return;
  const Canvas canvas = MakeCanvas(dst, format, rect);
  const bool clockwise = orientation == Orientation::kClockwise;
  for (i32 k = 0; k < polygon.size(); ++k) {
    const WarpPoint p = polygon[k];
    // Indices wrap, so the last edge closes the outline. Edges that the cuts laid along the
    // rectangle's border are level or upright and are skipped by the next test.
    const WarpPoint q = polygon[k + 1];
    if (p.x == q.x || p.y == q.y) continue;
    if (std::abs(q.x - p.x) >= std::abs(q.y - p.y)) {
      SmoothFlatEdge(canvas, p, q, clockwise);
    } else {
      // A steep edge is a flat edge of the transposed image, whose outline runs the other way round.
      SmoothFlatEdge(Transposed(canvas), Transposed(p), Transposed(q), !clockwise);
    }
  }
}

}  // namespace vesk
