// The parallelogram that a warp makes of the source region, and the way back from it.
#pragma once

#include <array>

#include "image/warp/warp.h"

namespace vesk {

struct WarpPoint {
  f64 x, y;

  friend bool operator==(WarpPoint, WarpPoint) = default;
  friend WarpPoint operator+(WarpPoint a, WarpPoint b) { return {a.x + b.x, a.y + b.y}; }
  friend WarpPoint operator-(WarpPoint a, WarpPoint b) { return {a.x - b.x, a.y - b.y}; }
};

// Where the centres of the region's top-left, top-right, bottom-right and bottom-left pixels land.
using WarpQuad = std::array<WarpPoint, 4>;

// As seen with y pointing down. A warp that does not mirror gives a clockwise quadrangle.
enum class Orientation { kCounterClockwise, kClockwise };

// Takes the destination point (x, y) to (a00 x + a01 y + a02, a10 x + a11 y + a12) in the source.
struct WarpInverseMatrix {
  f64 a00, a01, a02;
  f64 a10, a11, a12;
};

WarpQuad AffineQuadCorners(const WarpAffineCoeffs2D& coeffs, InclusiveRect rect);

enum class QuadShape { kDegenerate = -5, kNotConvex = -4, kCounterClockwise = 0, kClockwise = 1 };

// A quadrangle is degenerate if the cross product at a corner is zero or not finite.
QuadShape CheckQuadConvex(const WarpQuad& quad);

// Returns StatusBadSize for an invalid region, and StatusBadCoeffs, with `quad` written, unless that is convex.
VeskStatus GetAffineQuad(ImageRect region, const WarpAffineCoeffs2D& coeffs, WarpQuad& quad);

// These two take a convex quadrangle.
Orientation OrientationOf(const WarpQuad& quad);
// Built from the corners rather than the coefficients, so that it agrees with the spans as well as rounding allows.
WarpInverseMatrix InvertQuad(const WarpQuad& quad, ImageRect region);

bool IsFinite(const WarpInverseMatrix& inverse);

}  // namespace vesk
