// The warp's geometry written out from its definition, for the tests: where the corners of a region land, and the
// matrix that leads back from them. Each sum is grouped as the warp groups it, since a regrouping changes its bits.
#pragma once

#include <vector>

#include "image/warp/quad.h"

namespace vesk::test {

// Per corner, the two products are summed first and the translation is added last.
inline WarpQuad ForwardCorners(const WarpAffineCoeffs2D& c, ImageRect region) {
  const auto map = [&c](i32 x, i32 y) {
    return WarpPoint{(c.c00 * x + c.c01 * y) + c.c02, (c.c10 * x + c.c11 * y) + c.c12};
  };
  const i32 right = region.x + region.width - 1, bottom = region.y + region.height - 1;
  return {map(region.x, region.y), map(right, region.y), map(right, bottom), map(region.x, bottom)};
}

// From corners 0, 1 and 2: the reciprocal of the cross product of the top and right sides, scaled by the region's
// width and height less one, and the region's origin less the x product, then less the y product.
inline WarpInverseMatrix InverseFromCorners(const WarpQuad& quad, ImageRect region) {
  const f64 x0 = quad[0].x, y0 = quad[0].y, x1 = quad[1].x, y1 = quad[1].y, x2 = quad[2].x, y2 = quad[2].y;
  const f64 reciprocal = 1 / ((x1 - x0) * (y2 - y1) - (x2 - x1) * (y1 - y0));
  const f64 sW = (region.width - 1) * reciprocal, sH = (region.height - 1) * reciprocal;
  WarpInverseMatrix a;
  a.a00 = (y2 - y1) * sW;
  a.a01 = -((x2 - x1) * sW);
  a.a10 = -((y1 - y0) * sH);
  a.a11 = (x1 - x0) * sH;
  a.a02 = (region.x - a.a00 * x0) - a.a01 * y0;
  a.a12 = (region.y - a.a10 * x0) - a.a11 * y0;
  return a;
}

inline std::vector<f64> Numbers(const WarpQuad& quad) {
  return {quad[0].x, quad[0].y, quad[1].x, quad[1].y, quad[2].x, quad[2].y, quad[3].x, quad[3].y};
}

inline std::vector<f64> Numbers(const WarpInverseMatrix& a) { return {a.a00, a.a01, a.a02, a.a10, a.a11, a.a12}; }

}  // namespace vesk::test
