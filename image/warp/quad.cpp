/*
 * Maps the centres of a region's corner pixels through the matrix, checks the parallelogram they
 * form, and derives the way back to the source from three of its corners. GetAffineQuad has to
 * return StatusOk before OrientationOf or InvertQuad is used, because both rest on the cross
 * product at corner 1 being finite and nonzero. Turn supplies that product to the test and to both
 * users.
 */
#include "image/warp/quad.h"

#include <cmath>

namespace vesk {
namespace {

// The cross product of the edges into and out of a corner.
f64 Turn(const WarpQuad& quad, size_t corner) {
  const WarpPoint in = quad[corner] - quad[(corner + 3) % 4];
  const WarpPoint out = quad[(corner + 1) % 4] - quad[corner];
  return in.x * out.y - in.y * out.x;
}

f64 SignedArea(const WarpQuad& quad) { return Turn(quad, 1); }

}  // namespace

WarpQuad AffineQuadCorners(const WarpAffineCoeffs2D& coeffs, InclusiveRect rect) {
  const auto map = [&c = coeffs](f64 x, f64 y) {
    return WarpPoint{c.c00 * x + c.c01 * y + c.c02, c.c10 * x + c.c11 * y + c.c12};
  };
  return {map(rect.left, rect.top), map(rect.right, rect.top), map(rect.right, rect.bottom),
          map(rect.left, rect.bottom)};
}

QuadShape CheckQuadConvex(const WarpQuad& quad) {
  size_t clockwiseTurns = 0;
  for (size_t corner = 0; corner < quad.size(); ++corner) {
    const f64 turn = Turn(quad, corner);
    // NaN would fail the test below and pass for a counter-clockwise corner, so it has to leave
    // here.
    if (turn == 0 || !std::isfinite(turn)) return QuadShape::kDegenerate;
    if (turn > 0) ++clockwiseTurns;
  }
  if (clockwiseTurns == 0) return QuadShape::kCounterClockwise;
  return clockwiseTurns == quad.size() ? QuadShape::kClockwise : QuadShape::kNotConvex;
}

VeskStatus GetAffineQuad(ImageRect region, const WarpAffineCoeffs2D& coeffs, WarpQuad& quad) {
  if (!IsValid(region)) return StatusBadSize;
  quad = AffineQuadCorners(coeffs, ToInclusive(region));
  const QuadShape shape = CheckQuadConvex(quad);
  return shape == QuadShape::kDegenerate || shape == QuadShape::kNotConvex ? StatusBadCoeffs : StatusOk;
}

Orientation OrientationOf(const WarpQuad& quad) {
  return SignedArea(quad) > 0 ? Orientation::kClockwise : Orientation::kCounterClockwise;
}

WarpInverseMatrix InvertQuad(const WarpQuad& quad, ImageRect region) {
  const WarpPoint across = quad[1] - quad[0];
  const WarpPoint down = quad[2] - quad[1];
  const f64 reciprocal = 1 / SignedArea(quad);
  // The corners are pixel centres, so a width of 5 spans 4 steps. For a 5 x 3 region at the origin
  // with quad[0] = (10, 0), quad[1] = (18, 0) and quad[2] = (18, 4), the area is 32, xScale 0.125,
  // a00 0.5 and a02 -5, which takes x = 18 back to column 4.
  const f64 xScale = (region.width - 1) * reciprocal;
  const f64 yScale = (region.height - 1) * reciprocal;
  WarpInverseMatrix a;
  a.a00 = down.y * xScale;
  a.a01 = -(down.x * xScale);
  a.a02 = region.x - a.a00 * quad[0].x - a.a01 * quad[0].y;
  a.a10 = -(across.y * yScale);
  a.a11 = across.x * yScale;
  a.a12 = region.y - a.a10 * quad[0].x - a.a11 * quad[0].y;
  return a;
}

bool IsFinite(const WarpInverseMatrix& inverse) {
  const std::array entries = {inverse.a00, inverse.a01, inverse.a02, inverse.a10, inverse.a11, inverse.a12};
  return std::all_of(entries.begin(), entries.end(), [](f64 entry) { return std::isfinite(entry); });
}

}  // namespace vesk
