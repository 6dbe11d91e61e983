#include <gtest/gtest.h>

#include <vector>

#include "image/warp/spans.h"
#include "tests/image/warp_geometry.h"
#include "tests/support/bits.h"
#include "tests/support/random.h"

namespace vesk::test {
namespace {

VeskStatus Scan(const WarpAffineCoeffs2D& coeffs, ImageRect region, InclusiveRect rect, RowSpans& rows) {
  WarpQuad quad;
  if (const VeskStatus status = GetAffineQuad(region, coeffs, quad)) return status;
  return BuildRowSpans(quad, rect, OrientationOf(quad), rows);
}

TEST(ImageWarpGeometry, WorkedSpans) {
  using Spans = std::vector<std::array<i32, 3>>;  // Row, start, end.
  const struct {
    WarpAffineCoeffs2D coeffs;
    ImageRect region;
    Spans spans;
  } cases[] = {
      {{1, 0, 0, 0, 1, 0}, {0, 0, 4, 3}, {{0, 0, 3}, {1, 0, 3}, {2, 0, 3}}},
      {{-1, 0, 10, 0, 1, 0}, {0, 0, 4, 2}, {{0, 7, 9}, {1, 7, 9}}},                          // Mirrored and cut.
      {{0.1, 3, 0.5, 0, 3, 0}, {0, 0, 2, 2}, {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 4, 3}}},  // Between the centres.
      {{1, 0, -1, 0, 1, -2}, {0, 0, 20, 3}, {{0, 0, 9}}},                                    // Touching along a row,
      {{1, 0, -1, 0, 1, -2}, {0, 0, 10, 3}, {{0, 0, 8}}},                                    // cut at one end only.
      {{1, 0, 9, 0, 1, 4}, {0, 0, 3, 2}, {{4, 9, 9}, {5, 9, 9}}},                            // Along a column.
      {{-1, 0, 10, 0, 1, -2}, {0, 0, 5, 3}, {{0, 6, 9}}},                                    // Mirrored, on a row,
      {{1, 0, 2 + 1e-14, 0, 1, -2}, {0, 0, 4, 3}, {{0, 3, 5}}},  // On a row a hair past column 2, with no tolerance.
      {{1, 0, 9, 0, -1, 6}, {0, 0, 4, 3}, {{4, 9, 9}, {5, 9, 9}, {6, 9, 9}}},  // and on a column.
      {{1, -1, 4, 1, 1, 9}, {0, 0, 3, 3}, {{9, 4, 4}}},                        // At a corner.
      {{1 - 3e-14, 0, 2 + 2e-14, 0, 1, 1e-14}, {0, 0, 3, 2}, {{1, 2, 4}}},     // Within the tolerance.
      {{1 - 5e-13, 0, 2 + 2e-13, 0, 1, 1e-14}, {0, 0, 3, 2}, {{1, 3, 3}}},     // Beyond it.
      {{1, 0, 0, 0, 1, -9}, {0, 0, 4, 3}, {}},                                 // Above the rectangle.
      {{0.1, 0, 2.2, 0, 1, 0}, {0, 0, 4, 3}, {}},                              // On no whole column.
      {{1, 0, 0, 0, 0.1, 2.2}, {0, 0, 4, 3}, {}},                              // On no whole row.
      // Corner 0 lies at column 0 on row 6, where the right side ends. Its rounded slope brings it to row 6 at 5.6e-17
      // left of the column: within the tolerance, left of column 0 too.
      {{0.3, 0, 0, -0.3, -1, 6}, {0, 0, 2, 3}, {{4, 0, 0}, {5, 0, 0}, {6, 0, 0}}},
      // Ends an ulp from the tolerance, worked out in doubles step by step. Row 2 meets the left side 1.0036e-13 (113
      // ulps) past column 7, which (x + 1) - ceil(x) rounds to 9.95e-14: within the tolerance.
      {{0.9, 0.45, 6.0000000000001, 0.3, 0.45, 1}, {0, 0, 3, 4}, {{1, 7, 6}, {2, 7, 8}}},
      // Corner 2 lies on row 3, 9.95e-14 left of column 4, but the row takes the edge above it, whose upper end puts
      // the side 1.0036e-13 left of the column.
      {{-1.1, 1.7, 1.699999999999901, -0.7, 0.3, 3.1}, {0, 0, 2, 3}, {{3, 2, 3}}},
      // Row 1 meets a side near column 3 by a slope that rests on a point cut from an edge at column 0, taken from the
      // edge's first vertex.
      {{0.3, 1.3, -0.7666666666667675, 0.3, -0.3, 1.5}, {0, 0, 2, 4}, {{1, 2, 3}}},
      // Cut at column 0 an ulp below row 1, with the product before the division: row 1 holds no centre.
      {{1.05, -0.3, 0.2499999999999994, 0.3, -0.3, 1.5}, {0, 0, 4, 3}, {{2, 2, 3}}},
  };
  for (const auto& c : cases) {
    RowSpans rows;
    EXPECT_EQ(Scan(c.coeffs, c.region, {0, 0, 9, 9}, rows), c.spans.empty() ? StatusNoDstOverlap : StatusOk);
    Spans spans;
    for (i32 y = rows.firstRow; y <= rows.lastRow; ++y) spans.push_back({y, rows[y].xStart, rows[y].xEnd});
    EXPECT_EQ(spans, c.spans) << "case " << &c - cases;
  }
}

// A pixel is filled exactly when its centre lies in the rectangle and its source point in the region, with one
// exception: where a side of the parallelogram crosses the rectangle's first or last column, the crossing point's y is
// rounded, and a centre on that side in that column may fall to either side of it. Rows have no tolerance.
TEST(ImageWarpGeometry, SpansHoldThePointsOfTheParallelogram) {
  constexpr i32 kSeeds = 10, kRounds = 2000;
  i32 undecided = 0;
  Random random(1);
  for (i32 round = 0; round < kSeeds * kRounds; ++round) {
    if (round % kRounds == 0) random = Random(1 + round / kRounds);  // Seeds 1 to kSeeds.
    // In halves, so that the test below is exact and many centres lie on a side; the region and the rectangle are
    // drawn apart on each axis.
    const auto draw = [&](i32 low, i32 high) { return random.Int(2 * low, 2 * high) / 2.0; };
    const WarpAffineCoeffs2D c = {draw(-2, 2), draw(-2, 2), draw(0, 12), draw(-2, 2), draw(-2, 2), draw(0, 12)};
    const ImageRect region = {random.Int(0, 3), random.Int(0, 3), random.Int(2, 7), random.Int(2, 7)};
    const InclusiveRect rect = {random.Int(0, 4), random.Int(0, 4), random.Int(6, 13), random.Int(6, 11)};
    const f64 determinant = c.c00 * c.c11 - c.c01 * c.c10;
    RowSpans rows;
    const VeskStatus status = Scan(c, region, rect, rows);
    ASSERT_EQ(status == StatusBadCoeffs, determinant == 0) << "round " << round;
    if (status == StatusBadCoeffs) continue;  // Otherwise the spans may also be empty.
    const InclusiveRect source = ToInclusive(region);
    for (i32 y = 0; y < 13; ++y) {
      for (i32 x = 0; x < 15; ++x) {
        const f64 sx = (c.c11 * (x - c.c02) - c.c01 * (y - c.c12)) / determinant;
        const f64 sy = (c.c00 * (y - c.c12) - c.c10 * (x - c.c02)) / determinant;
        const bool inside = Contains(rect, x, y) && Contains(source, sx, sy);
        const bool filled = y >= rows.firstRow && y <= rows.lastRow && x >= rows[y].xStart && x <= rows[y].xEnd;
        const bool onSide =
            inside && (sx == source.left || sx == source.right || sy == source.top || sy == source.bottom);
        if (onSide && (x == rect.left || x == rect.right)) {
          undecided += filled != inside;
          continue;
        }
        ASSERT_EQ(filled, inside) << "round " << round << " at " << x << ", " << y;
      }
    }
  }
  EXPECT_LT(undecided, kSeeds * kRounds / 100);
}

TEST(ImageWarpGeometry, CornersAndInverseKeepTheirOrderOfOperations) {
  Random random(2);
  for (i32 round = 0; round < 1000; ++round) {
    // Full mantissas, and regions far from the origin: regrouping any of the sums changes some of their bits.
    const WarpAffineCoeffs2D c = {random.Double(-3, 3), random.Double(-3, 3), random.Double(-900, 900),
                                  random.Double(-3, 3), random.Double(-3, 3), random.Double(-900, 900)};
    const ImageRect region = {random.Int(0, 9000), random.Int(0, 9000), random.Int(2, 400), random.Int(2, 400)};
    const WarpQuad expected = ForwardCorners(c, region);
    WarpQuad quad;
    ASSERT_EQ(GetAffineQuad(region, c, quad), StatusOk) << "round " << round;
    EXPECT_TRUE(SameBits(Numbers(quad), Numbers(expected))) << "round " << round;
    EXPECT_TRUE(SameBits(Numbers(InvertQuad(expected, region)), Numbers(InverseFromCorners(expected, region))))
        << "round " << round;
  }
}

TEST(ImageWarpGeometry, QuadranglesAreToldApart) {
  EXPECT_EQ(CheckQuadConvex({{{0, 0}, {3, 0}, {3, 2}, {0, 2}}}), QuadShape::kClockwise);
  EXPECT_EQ(CheckQuadConvex({{{0, 0}, {0, 2}, {3, 2}, {3, 0}}}), QuadShape::kCounterClockwise);
  EXPECT_EQ(CheckQuadConvex({{{0, 0}, {3, 0}, {1, 1}, {0, 3}}}), QuadShape::kNotConvex);
  EXPECT_EQ(CheckQuadConvex({{{0, 0}, {1, 0}, {2, 0}, {0, 2}}}), QuadShape::kDegenerate);
}

}  // namespace
}  // namespace vesk::test
