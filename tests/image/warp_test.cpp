#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

#ifdef __SSE__
#include <xmmintrin.h>
#endif

#include "image/warp/edges.h"
#include "image/warp/polygon.h"
#include "image/warp/spans.h"
#include "tests/image/support.h"
#include "tests/image/warp_geometry.h"
#include "tests/support/allocator.h"
#include "tests/support/sparse.h"

namespace vesk::test {
namespace {

constexpr WarpAffineCoeffs2D kIdentity = {1, 0, 0, 0, 1, 0};
constexpr f64 kInfinity = std::numeric_limits<f64>::infinity();

VeskStatus Warp(const TestImage& src, const TestImage& dst, ImageRect dstRoi, const WarpAffineCoeffs2D& coeffs,
                i32 code) {
  return WarpAffineImage(src.Source(), src.Whole(), dst.Dest(), dstRoi, {src.type, src.layout}, coeffs, code);
}

// The source point of each destination pixel that the spans cover, NaN elsewhere: from the corners and the inverse
// written out, the row origin rowX = a01 y + a02 at the first row of the band (not of `dstRoi`), then a01 added row by
// row, empty rows included, and along each span a00 x + rowX at its first pixel, then a00 added pixel by pixel. The
// spans alone are the library's, built from those corners: a scan conversion takes more than a few lines, and the
// geometry tests hold it to the pixels of the parallelogram on its own.
std::vector<WarpPoint> SourcePoints(const WarpAffineCoeffs2D& coeffs, ImageRect region, ImageRect dstRoi,
                                    ImageSize dst) {
  const WarpQuad quad = ForwardCorners(coeffs, region);
  const WarpInverseMatrix a = InverseFromCorners(quad, region);
  const bool keepsOrientation = coeffs.c00 * coeffs.c11 - coeffs.c01 * coeffs.c10 > 0;
  RowSpans rows;
  EXPECT_EQ(BuildRowSpans(quad, ToInclusive(dstRoi),
                          keepsOrientation ? Orientation::kClockwise : Orientation::kCounterClockwise, rows),
            StatusOk);
  std::vector<WarpPoint> points(dst.width * dst.height, {NAN, NAN});
  f64 rowX = a.a01 * rows.firstRow + a.a02, rowY = a.a11 * rows.firstRow + a.a12;
  for (i32 y = rows.firstRow; y <= rows.lastRow; ++y, rowX += a.a01, rowY += a.a11) {
    f64 sx = a.a00 * rows[y].xStart + rowX, sy = a.a10 * rows[y].xStart + rowY;
    for (i32 x = rows[y].xStart; x <= rows[y].xEnd; ++x, sx += a.a00, sy += a.a10) {
      points[y * dst.width + x] = {sx, sy};
      // The spans are tested on their own; here the points only have to lie in the region, up to rounding.
      EXPECT_TRUE(sx > region.x - 1e-6 && sx < region.x + region.width - 1 + 1e-6) << sx;
      EXPECT_TRUE(sy > region.y - 1e-6 && sy < region.y + region.height - 1 + 1e-6) << sy;
    }
  }
  return points;
}

TEST(ImageWarp, EveryKernelFollowsItsFormula) {
  constexpr f64 kWorkedX = 0.318799303360922, kWorkedY = 0.23633366584159243;
  const struct {
    WarpAffineCoeffs2D coeffs;
    ImageSize size;
    ImageRect roi;
    ImageRect dstRoi = {2, 1, 76, 14};
    ImageSize dstSize = {80, 16};
  } cases[] = {
      {{9.13, 0.71, 0.37, 0.0931, 0.8317, 0.713}, {9, 8}, {0, 0, 9, 8}},  // Its spans are longer than a run.
      {{-1.71, 0.93, 19.3, 0.613, 1.117, -5.31}, {9, 8}, {2, 3, 4, 99}},  // Mirrored.
      {{4.31, 0.23, 3.17, -0.37, 1.93, 0.91}, {3, 5}, {0, 0, 3, 5}},      // Too narrow for Lagrange.
      {{5.3, 0.4, 1.1, 0.21, 2.9, 0.6}, {7, 3}, {0, 0, 7, 3}},            // Too low for it.
      {{6.1, -0.3, 2.2, 0.15, 1.4, 0.3}, {4, 7}, {0, 0, 4, 7}},           // Every window meets both sides.
      {{1, -1, 6.25, 1, 1, 0.75}, {5, 5}, {0, 0, 5, 5}},                  // A turn by 45 degrees onto half pixels,
      {{0.5, -0.5, 6.5, 0.5, 0.5, 1}, {6, 6}, {0, 0, 6, 6}},              // onto whole ones, below an empty row,
      {{1.3, -0.75, 6.5, 0.75, 1.3, 0.95}, {6, 6}, {0, 0, 6, 6}},         // and by another angle, below another.
      {{7.5, 7.3, 2.1, 1.1, 1.1, 1.3}, {6, 6}, {0, 0, 6, 6}},             // Nearly singular.
      {{1, 1, 2, 1, 1.0000001, 1}, {6, 6}, {0, 0, 6, 6}},                 // Nearer, along one side only.
      {{1, 0, -kWorkedX, 0, 1, -kWorkedY}, {6, 5}, {0, 0, 6, 5}, {0, 0, 80, 16}},  // A worked number of 8u below.
      // Quarter turns either way, onto whole pixels and off them, a half turn, and a mirror of y alone.
      {{0, -1, 9, 1, 0, 2}, {6, 8}, {1, 2, 4, 5}},
      {{0, 1.25, 0.6, -0.8, 0, 12.4}, {6, 9}, {0, 0, 6, 9}},
      {{-1, 0, 12.5, 0, -1, 9.25}, {7, 6}, {0, 0, 7, 6}},
      {{1.2, 0.15, 3.3, 0.1, -0.9, 11.7}, {8, 7}, {0, 0, 8, 7}},
      // A region too narrow for Lagrange, away from the corners of an image wide enough for it.
      {{1.3, 0.2, 1, -0.1, 1.1, 2}, {10, 9}, {4, 3, 3, 2}},
      // Far from both origins, where the grouping of every sum shows, and cut at the top.
      {{0.83, -0.57, 3.1, 0.61, 0.79, 230.7}, {40, 48}, {30, 40, 9, 7}, {1, 283, 38, 12}, {40, 296}},
  };
  for (i32 n = 0; n < std::ssize(cases); ++n) {
    const auto& [coeffs, size, roi, dstRoi, dstSize] = cases[n];
    const std::vector<WarpPoint> points = SourcePoints(coeffs, CutToImage(roi, size), dstRoi, dstSize);
    for (i32 row = 0; row < 24; ++row) {
      const Strides strides = {
          .rowPadding = 1, .reversed = row % 4 == 2, .flush = row % 2 ? Flush::kStart : Flush::kEnd};
      TestImage src(kAllTypes[row / 6], kAllLayouts[row % 6], size, row, strides);
      Random random(row);
      AddSpecialValues(src, random, 16);
      if (coeffs.c02 == -kWorkedX) {
        // Bilinear 8u at the worked point gives 90 (below), or 91 where the bias is added after the blend.
        for (i32 c = 0; c < src.channels; ++c) {
          for (const auto& [x, y, value] : {std::tuple{0, 0, 22}, {1, 0, 153}, {0, 1, 160}, {1, 1, 213}}) {
            src.SetOriginalBits(x, y, c, ExpectedElement(src.type, value).bits);
          }
        }
      }
      for (const i32 code : {InterNearest, InterLinear, InterCubicLagrange, InterCubicCatmullRom}) {
        const TestImage dst(src.type, src.layout, dstSize, 99, strides);
        ASSERT_EQ(WarpAffineImage(src.Source(), roi, dst.Dest(), dstRoi, {src.type, src.layout}, coeffs, code),
                  StatusOk);
        // The driver takes the small image to bilinear by its size, not by the region's.
        const i32 reduced = code == InterCubicLagrange && std::min(size.width, size.height) < 4 ? InterLinear : code;
        // To the bit, but for the sign and payload of a NaN that arithmetic makes, and for the cubic weights, which
        // may take any algebraically equal form and are the library's.
        const auto expected = [&](i32 x, i32 y, i32 c) {
          const WarpPoint point = points[y * dst.size.width + x];
          const bool kept = std::isnan(point.x) || dst.IsAlpha(c);
          return kept ? dst.OriginalBits(x, y, c) : Reference(src, reduced, point.x, point.y, c, Engine::kWarp);
        };
        EXPECT_TRUE(dst.MatchesBits(expected)) << "case " << n << ", code " << code;
        if (coeffs.c02 == -kWorkedX && src.type == Type8u && code == InterLinear) {
          EXPECT_EQ(dst.At(0, 0), 90);
        }
      }
    }
  }
}

TEST(ImageWarp, WholePixelMovesLoseNothingToTheTruncatingStore) {
  for (const ImageSize size : {ImageSize{256, 256}, {50, 99}, {640, 12}}) {
    const TestImage src(Type16u, C1, size), same(Type16u, C1, size, 2),
        turned(Type16u, C1, {size.height + 3, size.width}, 2);
    ASSERT_EQ(Warp(src, same, same.Whole(), kIdentity, InterLinear), StatusOk);
    EXPECT_TRUE(same.Matches([&](i32 x, i32 y, i32 c) { return src.Original(x, y, c); }));
    ASSERT_EQ(Warp(src, turned, turned.Whole(), {0, -1, size.height + 2.0, 1, 0, 0}, InterLinear), StatusOk);
    EXPECT_TRUE(turned.Matches([&](i32 x, i32 y, i32 c) {
      return x < 3 ? turned.Original(x, y, c) : src.Original(y, size.height + 2 - x, c);
    }));
  }
}

TEST(ImageWarp, NearestKeepsTheBitsOfAFloatAndQuietsADouble) {
  const auto copied = []<class Bits>(ElementTypeCode type, ChannelLayoutCode layout, Bits bits) {
    Bits src[12] = {bits}, dst[12] = {};
    constexpr i32 kStep = 6 * sizeof(Bits);
    WarpAffineImage({src, {2, 2}, kStep}, {0, 0, 2, 2}, {dst, kStep}, {0, 0, 2, 2}, {type, layout}, kIdentity,
                    InterNearest);
    return dst[0];
  };
  EXPECT_EQ(copied(Type32f, C1, u32{0x7F800001}), 0x7F800001U);
  EXPECT_EQ(copied(Type32f, C3, u32{0x7F800001}), 0x7F800001U);
  EXPECT_EQ(copied(Type64f, C1, u64{0x7FF0000000000001}), 0x7FF8000000000001U);
}

// The edge pass as it is written: the slanted edges of the clipped quadrangle in order, the columns of a flat edge (the
// rows of a steep one) in increasing order, and in each the pixel just outside blended with the one just inside by
// their distances from the edge. Each blend is stored before the next is read.
void SmoothEdgesAsWritten(TestImage& image, const WarpQuad& quad, InclusiveRect rect, Orientation orientation) {
  const ClipPolygon polygon = ClipPolygonToRect(quad, rect);
  if (polygon.size() < 3) return;
  for (i32 i = 0; i < polygon.size(); ++i) {
    const WarpPoint p = polygon[i], q = polygon[i + 1];
    const f64 dx = q.x - p.x, dy = q.y - p.y;
    if (dx == 0 || dy == 0) continue;
    const bool flat = std::abs(dx) >= std::abs(dy);
    // The outside lies toward this normal.
    const WarpPoint normal = orientation == Orientation::kClockwise ? WarpPoint{dy, -dx} : WarpPoint{-dy, dx};
    const bool floorIsOutside = (flat ? normal.y : normal.x) < 0;
    const f64 from = flat ? p.x : p.y, to = flat ? q.x : q.y;
    const f64 slope = flat ? dy / dx : dx / dy;
    for (i32 s = static_cast<i32>(std::ceil(std::min(from, to))); s <= std::floor(std::max(from, to)); ++s) {
      const f64 t = (s - from) * slope + (flat ? p.y : p.x);
      const i32 outside = static_cast<i32>(floorIsOutside ? std::floor(t) : std::ceil(t));
      const i32 inside = static_cast<i32>(floorIsOutside ? std::ceil(t) : std::floor(t));
      if (inside == t || std::min(outside, inside) < 0) continue;
      const auto [ox, oy] = flat ? std::pair{s, outside} : std::pair{outside, s};
      const auto [ix, iy] = flat ? std::pair{s, inside} : std::pair{inside, s};
      for (i32 c = 0; c < image.channels; ++c) {
        const f64 v = image.At(ox, oy, c) * std::abs(t - outside) + image.At(ix, iy, c) * std::abs(t - inside);
        const f64 rounded = image.type == Type16s && v <= 0 ? v - 0.5 : v + 0.5;
        image.Set(ox, oy, c, image.type == Type32f || image.type == Type64f ? v : std::trunc(rounded));
      }
    }
  }
}

TEST(ImageWarp, TheEdgePassBlendsThePixelsJustOutside) {
  constexpr InclusiveRect kRect = {1, 1, 9, 8}, kFromOrigin = {0, 0, 9, 8};
  const struct {
    WarpQuad quad;
    InclusiveRect rect;
  } cases[] = {
      {{{{2, 2}, {6, 3}, {5, 7}, {1, 6}}}, kRect},  // Flat and steep sides, a quarter from the centres.
      {{{{1.25, 4.5}, {4.25, 1.5}, {7.25, 4.5}, {4.25, 7.5}}}, kRect},  // Sides at exactly 45 degrees.
      {{{{1.25, 3.5}, {3.25, 1.5}, {8.25, 6.5}, {6.25, 8.5}}}, kRect},  // The same, cut by the bottom of the rectangle.
      {{{{1.7, 2.35}, {8.45, 1.2}, {7.9, 6.55}, {1.15, 7.7}}}, kRect},  // Weights that are no simple fractions.
      {{{{-2, 3}, {7, -2}, {11.5, 6.2}, {2.5, 11.2}}}, kRect},          // Cut on every side.
      // Edges between row 0 and row 1, and between column 0 and column 1, a small fraction past the first: there the
      // distance to the far pixel is rounded, and only the distance to the near one is exact.
      {{{{-1, -2}, {9, -1}, {9, 0.3137}, {-1, 0.1234567}}}, kFromOrigin},
      {{{{-2, -1}, {0.2718, -1}, {0.4142, 9}, {-2, 9}}}, kFromOrigin},
  };
  for (i32 i = 0; i < 2 * std::ssize(cases) * 30; ++i) {
    const auto& [quad, rect] = cases[i / 60];
    // Both ways round: the outside of each edge changes sides.
    const WarpQuad corners = i / 30 % 2 ? WarpQuad{quad[3], quad[2], quad[1], quad[0]} : quad;
    TestImage image(kAllTypes[i / 6 % 5], kAllLayouts[i % 6], {11, 10}, i);
    TestImage expected(image.type, image.layout, image.size, i);
    // In a third of the rounds, float elements of either sign lie around the smallest normal, so that some blends end
    // below it, where they must stay.
    if (i / 6 % 3 == 0) {
      for (TestImage* const tiny : {&image, &expected}) {
        Random random(i);
        Redraw(*tiny, [&]() -> std::optional<u64> {
          const u64 sign = random.Int(0, 1);
          if (tiny->type == Type32f) return sign << 31 | random.Int(0, 0x01000000);
          if (tiny->type == Type64f) return sign << 63 | random.Next() % 0x0020000000000000;
          return std::nullopt;
        });
      }
    }
    SmoothWarpEdges(image.Dest(), {image.type, image.layout}, corners, rect, OrientationOf(corners));
    SmoothEdgesAsWritten(expected, corners, rect, OrientationOf(corners));
    EXPECT_TRUE(image.MatchesBits([&](i32 x, i32 y, i32 c) { return Expected{expected.Bits(x, y, c)}; }))
        << "quad " << i / 60 << (i / 30 % 2 ? ", reversed" : "");
  }
}

TEST(ImageWarp, TheFlagSmoothsSlantedEdgesOnly) {
  const TestImage src(Type8u, 2, {200, 200, 200, 200}), dst(Type8u, 4, std::vector<f64>(12, 0));
  ASSERT_EQ(Warp(src, dst, dst.Whole(), {2, 0.5, 0.5, 0, 2, 0}, InterNearest | kSmooth), StatusOk);
  EXPECT_EQ(dst.Values(), (std::vector<f64>{100, 200, 200, 100, 50, 200, 200, 150, 0, 200, 200, 200}));
}

// Through the driver, the pass takes the unclipped quadrangle, the format and the orientation of the call.
TEST(ImageWarp, TheFlagRunsTheEdgePassAfterTheKernel) {
  const WarpAffineCoeffs2D matrices[] = {
      {1.7, 0.6, 2.3, -0.45, 1.2, 3.1},   // Slanted, flat sides and steep ones.
      {-1.5, 0.4, 13.2, 0.5, 1.1, 0.7},   // Mirrored.
      {0.3, -1.4, 11.6, 1.3, 0.35, 0.2},  // Nearly a quarter turn.
      {1, 0, 2.5, 0, 1, 1.25},            // Moved by fractions: its sides lie between rows and columns,
      {-1, 0, 9.5, 0, 1, 0.5},            // also mirrored,
      {1, 0, 2, 0, 1, 3},                 // or on them.
      {1.6, -1.3, 3.0, 1.2, 1.9, -1.5},   // Cut on every side.
  };
  constexpr ImageRect kDstRoi = {1, 2, 12, 9};
  for (const WarpAffineCoeffs2D& coeffs : matrices) {
    for (i32 format = 0; format < 24; ++format) {
      const TestImage src(kAllTypes[format / 6], kAllLayouts[format % 6], {7, 5}, format);
      const TestImage dst(src.type, src.layout, {14, 12}, 2), smoothed(src.type, src.layout, {14, 12}, 2);
      const i32 code = kAllCodes[format % 4];
      ASSERT_EQ(Warp(src, dst, kDstRoi, coeffs, code), StatusOk);
      ASSERT_EQ(Warp(src, smoothed, kDstRoi, coeffs, code | kSmooth), StatusOk);
      TestImage expected(src.type, src.layout, dst.size, 2);
      Redraw(expected, [&, i = 0]() mutable {
        const i32 c = i % dst.channels, x = i / dst.channels % dst.size.width, y = i / dst.channels / dst.size.width;
        ++i;
        return dst.Bits(x, y, c);
      });
      const bool keepsOrientation = coeffs.c00 * coeffs.c11 - coeffs.c01 * coeffs.c10 > 0;
      SmoothEdgesAsWritten(expected, ForwardCorners(coeffs, src.Whole()), ToInclusive(kDstRoi),
                           keepsOrientation ? Orientation::kClockwise : Orientation::kCounterClockwise);
      EXPECT_TRUE(smoothed.MatchesBits([&](i32 x, i32 y, i32 c) { return Expected{expected.Bits(x, y, c)}; }))
          << "matrix " << &coeffs - matrices << ", format " << format;
    }
  }
}

TEST(ImageWarp, TheEdgePassStaysInsideTheRectangle) {
  // Followed to the corner on the top row, the first edge is rounded to just above it.
  const WarpQuad quad = {{{0, 3.53}, {5, 1}, {5, 4}, {0, 6.53}}};
  const TestImage image(Type64f, C1, {10, 10});
  SmoothWarpEdges(image.Dest(), {Type64f, C1}, quad, {0, 1, 9, 9}, OrientationOf(quad));
  EXPECT_TRUE(image.Matches([&](i32 x, i32 y, i32 c) {
    return y == 0 ? image.Original(x, y, c) : Allowed{-1e6, 1e6};
  }));
}

// Whatever the status, the guard pages must stay untouched, and so must the destination around `rect`.
void ExpectContained(ImageSize size, ImageRect rect, const WarpAffineCoeffs2D& coeffs, i32 variant) {
  const Strides strides = {.flush = variant / 96 % 2 ? Flush::kStart : Flush::kEnd};
  const TestImage src(kAllTypes[variant / 24 % 4], kAllLayouts[variant / 4 % 6], size, 1, strides);
  const TestImage dst(src.type, src.layout, {rect.x + rect.width + 1, rect.y + rect.height + 1}, 2, strides);
  const VeskStatus status = Warp(src, dst, rect, coeffs, kAllCodes[variant % 4] | kSmooth);
  EXPECT_TRUE(dst.Matches([&](i32 x, i32 y, i32 c) {
    return status == StatusOk && Contains(ToInclusive(rect), x, y) ? Allowed{-1e6, 1e6} : dst.Original(x, y, c);
  }));
}

TEST(ImageWarp, ExtremeMatricesStayInsideBothImages) {
  Random random(1);
  for (i32 variant = 0; variant < 192; ++variant) {
    ExpectContained({3, 3}, {0, 0, 2, 2}, {-0.01, -1e-16, 1.01, -1e13, 0, 1e13 + 1}, variant);
    ExpectContained({2, 2}, {0, 0, 2, 3}, {-1e-17, 1, 0, -1, 1e-317, 0}, variant);
    ExpectContained({4, 2}, {0, 0, 1, 3}, {1e101, -1e227, -5e100, 1e302, -1, -5e301}, variant);
    for (i32 round = 0; round < 8; ++round) {
      const auto draw = [&] {
        const i32 exponent = random.Int(-60, 60);
        return std::ldexp(random.Int(-3, 3), round % 2 ? exponent : exponent * 16);
      };
      // A point of the source lands near the rectangle.
      WarpAffineCoeffs2D c = {draw(), draw(), 0, draw(), draw(), 0};
      const WarpPoint pivot = {random.Int(0, 8) / 2.0, random.Int(0, 6) / 2.0};
      c.c02 = 2 - (c.c00 * pivot.x + c.c01 * pivot.y);
      c.c12 = 3 - (c.c10 * pivot.x + c.c11 * pivot.y);
      ExpectContained({5, 4}, {round / 4, round / 4, 4, 5}, c, variant);
    }
  }
}

TEST(ImageWarp, UnusableMatricesAreRefused) {
  const TestImage src(Type8u, C1, {4, 4}), dst(Type8u, C1, {4, 4}, 2);
  const WarpAffineCoeffs2D refused[] = {
      {1, 1, 0, 1, 1 + 1e-11, 0},                // Singular beside its own scale.
      {0, 1e-6, 0, 1e-6, 0, 0},                  // Singular without one.
      {1, 0, 1e20, 0, 1, 0},                     // Flattened by rounding.
      {NAN, 0, 0, 0, 1, 0},                      //
      {1, 0, 0, 0, 1, -kInfinity},               //
      {1e200, 0, 0, 0, 1e200, 0},                // The cross products overflow.
      {1e-310, 0, 0, 0, 1e120, 0},               // The inverse does.
      {1e160, 0, -1e160, 1e160, 1e145, -1e160},  // A clipped vertex does.
  };
  for (const WarpAffineCoeffs2D& c : refused) {
    EXPECT_EQ(Warp(src, dst, dst.Whole(), c, InterLinear), StatusBadCoeffs) << "case " << &c - refused;
  }
  // Far from the origin, rounding bends the parallelogram; and a vertex that clipping makes may lose its x alone,
  // where a long side crosses the top of the rectangle.
  const struct {
    WarpAffineCoeffs2D coeffs;
    ImageSize size;
    ImageRect dstRoi;
  } bent[] = {
      {{1.5, 1.5, 0x1p53 + 4, -1, -1.5, 0}, {3, 2}, {0, 0, 4, 4}},
      {{1, -0x1p30, 0x1p30, 1, -2e299, 0.5}, {2, 2}, {0, 0, (1 << 30) + 2, 4}},
  };
  for (const auto& [c, size, dstRoi] : bent) {
    const TestImage small(Type8u, C1, size);
    EXPECT_EQ(WarpAffineImage(small.Source(), small.Whole(), dst.Dest(), dstRoi, {Type8u, C1}, c, InterLinear),
              StatusBadCoeffs)
        << "case " << &c - &bent[0].coeffs;
  }
  EXPECT_TRUE(dst.Matches([&](i32 x, i32 y, i32 c) { return dst.Original(x, y, c); }));
  EXPECT_EQ(Warp(src, dst, dst.Whole(), {0, 1, 0, 1, 0, 0}, InterLinear), StatusOk);
  EXPECT_EQ(Warp(src, dst, dst.Whole(), {1e-6, 0, 0, 0, 1e-6, 0}, InterLinear), StatusOk);
}

// A NaN or an infinity in any coefficient makes the parallelogram unusable, but counts as singular in no product: the
// checks before the singular test, and those between it and the parallelogram's, still win.
TEST(ImageWarp, NonFiniteCoefficientsAreRefusedInTheirTurn) {
  const f64 specials[] = {std::numeric_limits<f64>::quiet_NaN(), std::numeric_limits<f64>::signaling_NaN(),
                          -std::numeric_limits<f64>::quiet_NaN(), kInfinity, -kInfinity};
  // On a zero matrix both products stay zero, and the matrix singular, only where the special value is a translation.
  const WarpAffineCoeffs2D bases[] = {{1.5, 0.25, 2, -0.5, 1.25, 3}, {0, 0, 0, 0, 0, 0}};
  for (i32 k = 0; k < 6; ++k) {
    for (const WarpAffineCoeffs2D& base : bases) {
      for (const f64 special : specials) {
        WarpAffineCoeffs2D coeffs = base;
        std::array<f64, 6> entries = std::bit_cast<std::array<f64, 6>>(coeffs);
        entries[k] = special;
        coeffs = std::bit_cast<WarpAffineCoeffs2D>(entries);
        const bool singular = &base != bases && (k == 2 || k == 5);
        const TestImage src(kAllTypes[k % 4], kAllLayouts[k], {6, 5}), dst(src.type, src.layout, {5, 7}, 2);
        const auto call = [&](ImageRect srcRoi, i32 code) {
          return WarpAffineImage(src.Source(), srcRoi, dst.Dest(), dst.Whole(), {src.type, src.layout}, coeffs, code);
        };
        const auto where = [&] {
          return testing::Message() << "entry " << k << " " << special << ", base " << &base - bases;
        };
        EXPECT_EQ(call(src.Whole(), InterLinear), StatusBadCoeffs) << where();
        EXPECT_EQ(call({6, 0, 2, 2}, InterLinear), singular ? StatusBadCoeffs : StatusRoiOutsideImage) << where();
        EXPECT_EQ(call({0, 5, 2, 2}, InterCubicLagrange), singular ? StatusBadCoeffs : StatusRoiOutsideImage)
            << where();
        EXPECT_EQ(call({0, 4, 6, 2}, InterNearest), singular ? StatusBadCoeffs : StatusRoiTooSmall) << where();
        EXPECT_EQ(call(src.Whole(), 3), StatusBadInterpolation) << where();
        EXPECT_TRUE(dst.Matches([&](i32 x, i32 y, i32 c) { return dst.Original(x, y, c); })) << where();
      }
    }
  }
}

// Each fault is added to those before it, and must win over them.
TEST(ImageWarp, StatusesComeInOrder) {
  const TestImage src(Type8u, P4, {8, 8});
  u8 pixel = 101;
  u8* planes[] = {&pixel, &pixel, &pixel, &pixel};
  DestImage dst = {planes, 1};
  ImageRect srcRoi = src.Whole(), dstRoi = {0, 0, 1, 1};
  WarpImageFormat format = {Type8u, P4};
  WarpAffineCoeffs2D coeffs = kIdentity;
  const auto call = [&](i32 code = InterLinear) {
    return WarpAffineImage(src.Source(), srcRoi, dst, dstRoi, format, coeffs, code);
  };
  const AllocatorSpy spy(0);
  EXPECT_EQ(call(), StatusNoMemory);
  dstRoi.x = kInt32Max - 1;
  EXPECT_EQ(call(), StatusNoDstOverlap);
  coeffs.c02 = 1e20;
  EXPECT_EQ(call(), StatusBadCoeffs);
  srcRoi.x = 7;
  EXPECT_EQ(call(), StatusRoiTooSmall);
  srcRoi.y = 8;
  EXPECT_EQ(call(), StatusRoiOutsideImage);
  coeffs.c00 = 0;
  EXPECT_EQ(call(), StatusBadCoeffs);
  planes[3] = nullptr;
  EXPECT_EQ(call(), StatusNullPointer);
  for (const WarpImageFormat unknown :
       {WarpImageFormat{Type16s, C1}, {ElementTypeCode{-1}, C1}, {Type8u, ChannelLayoutCode{6}}}) {
    format = unknown;
    EXPECT_EQ(call(), StatusBadArg);
  }
  for (const i32 code : {3, 5, 7, 16, i32{InterSmoothEdge}}) EXPECT_EQ(call(code), StatusBadInterpolation);
  dstRoi.width = 2;
  EXPECT_EQ(call(3), StatusBadSize);
  dst.pixels = nullptr;
  EXPECT_EQ(call(3), StatusNullPointer);
  EXPECT_EQ(pixel, 101);
}

// The determinant is c00 c11 - c01 c10, taken relative to c00 c11 unless that is at most 1e-200. Each limit at its
// value and one unit of the last place either side; (P - Q) / P is 1e-10 exactly.
TEST(ImageWarp, TheSingularTestHoldsAtItsLimits) {
  constexpr f64 kP = 0x1.000001635e000p+0, kQ = 0x1.00000162f00c8p+0;
  constexpr f64 kNegligible = 1e-200, kTolerance = 1e-10;
  const auto up = [](f64 v) { return std::nextafter(v, kInfinity); };
  const auto down = [](f64 v) { return std::nextafter(v, -kInfinity); };
  const struct {
    f64 diagonal, cross;
    VeskStatus status;
  } rows[] = {
      {kP, kQ, StatusBadCoeffs},
      {kP, down(kQ), StatusOk},
      {kP, up(kQ), StatusBadCoeffs},
      {kNegligible, 1e-11, StatusBadCoeffs},
      {up(kNegligible), 1e-11, StatusOk},
      {down(kNegligible), 1e-11, StatusBadCoeffs},
      {0, kTolerance, StatusBadCoeffs},
      {0, up(kTolerance), StatusOk},
      {-kNegligible, -kTolerance, StatusBadCoeffs},
      {1e-250, 1, StatusOk},  // Only one of the products is tiny.
      {1, 1e-250, StatusOk},
  };
  ASSERT_EQ((kP - kQ) / kP, kTolerance);
  // Each row of the matrix is scaled, and the diagonal product split unevenly, by powers of two, so that the products
  // stay exact; and each row may change its sign. The products keep their ratio, and a mirror makes both negative.
  const struct {
    f64 scale, split, topSign, bottomSign;
  } placements[] = {{1, 1, 1, 1}, {0x1p-40, 2, -1, 1}, {0x1p50, 0.25, 1, -1}, {0x1p-7, 8, -1, -1}};
  // Every format and code, since none may skip the test.
  for (i32 format = 0; format < 24; ++format) {
    const TestImage src(kAllTypes[format / 6], kAllLayouts[format % 6], {5, 4}), dst(src.type, src.layout, {4, 6});
    for (const auto& [diagonal, cross, status] : rows) {
      for (const auto& [scale, split, top, bottom] : placements) {
        const WarpAffineCoeffs2D c = {
            top * diagonal * scale / split, top * cross * scale, 0, bottom / scale, bottom * split / scale, 0};
        ASSERT_EQ(c.c00 * c.c11, top * bottom * diagonal);
        ASSERT_EQ(c.c01 * c.c10, top * bottom * cross);
        EXPECT_EQ(Warp(src, dst, dst.Whole(), c, kAllCodes[format % 4]), status)
            << diagonal << " against " << cross << ", scaled by " << scale << ", split by " << split << ", signs "
            << top << ", " << bottom << ", format " << format;
      }
    }
  }
}

struct WarpCall {
  SourceImage src;
  ImageRect srcRoi;
  DestImage dst;
  ImageRect dstRoi;
  WarpImageFormat format;
  WarpAffineCoeffs2D coeffs;
  i32 code;
};

// Each row spoils one argument, or sets it to the last value that passes, and leaves the others valid.
TEST(ImageWarp, EachCheckDecidesAlone) {
  const struct {
    void (*change)(WarpCall& call);
    VeskStatus status;
  } rows[] = {
      {[](WarpCall&) {}, StatusOk},
      {[](WarpCall& c) { c.src.pixels = nullptr; }, StatusNullPointer},
      {[](WarpCall& c) { c.dst.pixels = nullptr; }, StatusNullPointer},
      {[](WarpCall& c) { c.src.size.width = 0; }, StatusBadSize},
      {[](WarpCall& c) { c.src.size.height = 0; }, StatusBadSize},
      {[](WarpCall& c) { c.srcRoi.x = -1; }, StatusBadSize},
      {[](WarpCall& c) { c.srcRoi.y = -1; }, StatusBadSize},
      {[](WarpCall& c) { c.srcRoi.width = 0; }, StatusBadSize},
      {[](WarpCall& c) { c.srcRoi.height = 0; }, StatusBadSize},
      {[](WarpCall& c) { c.dstRoi.x = -1; }, StatusBadSize},
      {[](WarpCall& c) { c.dstRoi.y = -1; }, StatusBadSize},
      {[](WarpCall& c) { c.dstRoi.width = 0; }, StatusBadSize},
      {[](WarpCall& c) { c.dstRoi.height = 0; }, StatusBadSize},
      {[](WarpCall& c) { c.dstRoi.x = kInt32Max - 5; }, StatusNoDstOverlap},  // Its last column is 2^31 - 2.
      {[](WarpCall& c) { c.dstRoi.x = kInt32Max - 4; }, StatusBadSize},
      {[](WarpCall& c) { c.dstRoi.y = kInt32Max - 4; }, StatusNoDstOverlap},
      {[](WarpCall& c) { c.dstRoi.y = kInt32Max - 3; }, StatusBadSize},
      {[](WarpCall& c) { c.code = 0; }, StatusBadInterpolation},
      {[](WarpCall& c) { c.code = 5; }, StatusBadInterpolation},
      {[](WarpCall& c) { c.code = InterLanczos; }, StatusBadInterpolation},
      {[](WarpCall& c) { c.code = InterLinear | 0x40000000; }, StatusBadInterpolation},
      {[](WarpCall& c) { c.code |= kSmooth; }, StatusOk},
      {[](WarpCall& c) {
         c.format = {Type16s, C1};
       },
       StatusBadArg},
      {[](WarpCall& c) {
         c.format = {ElementTypeCode{5}, C1};
       },
       StatusBadArg},
      {[](WarpCall& c) {
         c.format = {Type8u, ChannelLayoutCode{6}};
       },
       StatusBadArg},
      {[](WarpCall& c) {
         c.format = {Type8u, ChannelLayoutCode{7}};
       },
       StatusBadArg},
      // The source is 6 x 5: each origin is held against its own side.
      {[](WarpCall& c) { c.srcRoi.x = 6; }, StatusRoiOutsideImage},
      {[](WarpCall& c) { c.srcRoi.y = 5; }, StatusRoiOutsideImage},
      {[](WarpCall& c) { c.srcRoi.x = 5; }, StatusRoiTooSmall},
      {[](WarpCall& c) { c.srcRoi.y = 4; }, StatusRoiTooSmall},
      {[](WarpCall& c) { c.srcRoi.width = 1; }, StatusRoiTooSmall},
      {[](WarpCall& c) { c.srcRoi.height = 1; }, StatusRoiTooSmall},
      {[](WarpCall& c) {
         c.srcRoi = {4, 3, 2, 2};
       },
       StatusOk},
      {[](WarpCall& c) {
         c.srcRoi = {4, 3, 9, 9};
       },
       StatusOk},
      {[](WarpCall& c) {
         c.srcRoi = {2, 2, 99, 99};
       },
       StatusOk},
  };
  // Every format that has kernels, since each has its own path from the checks to its kernel.
  for (i32 format = 0; format < 24; ++format) {
    const TestImage src(kAllTypes[format / 6], kAllLayouts[format % 6], {6, 5});
    for (const i32 code : {InterNearest, InterLinear, InterCubicLagrange, InterCubicCatmullRom}) {
      for (i32 i = 0; i < std::ssize(rows); ++i) {
        const TestImage dst(src.type, src.layout, {5, 4}, 2);
        WarpCall call = {src.Source(), src.Whole(), dst.Dest(), dst.Whole(), {src.type, src.layout}, kIdentity, code};
        rows[i].change(call);
        EXPECT_EQ(WarpAffineImage(call.src, call.srcRoi, call.dst, call.dstRoi, call.format, call.coeffs, call.code),
                  rows[i].status)
            << "row " << i << ", format " << format << ", code " << code;
        if (rows[i].status != StatusOk) {
          EXPECT_TRUE(dst.Matches([&](i32 x, i32 y, i32 c) { return dst.Original(x, y, c); })) << "row " << i;
        }
      }
    }
  }
  // Each plane of either image alone, before a singular matrix.
  for (const ElementTypeCode type : {Type8u, Type32f, Type16u, Type64f}) {
    for (const ChannelLayoutCode layout : {P3, P4}) {
      const TestImage planar(type, layout, {6, 5}), dst(type, layout, {5, 4}, 2);
      for (i32 plane = 0; plane < 2 * planar.channels; ++plane) {
        const void* sources[4];
        void* targets[4];
        std::memcpy(sources, planar.Source().pixels, planar.channels * sizeof(void*));
        std::memcpy(targets, dst.Dest().pixels, planar.channels * sizeof(void*));
        if (plane < planar.channels) {
          sources[plane] = nullptr;
        } else {
          targets[plane - planar.channels] = nullptr;
        }
        for (const WarpAffineCoeffs2D& coeffs : {kIdentity, WarpAffineCoeffs2D{1, 2, 0, 2, 4, 0}}) {
          EXPECT_EQ(WarpAffineImage({sources, planar.size, planar.Source().step}, planar.Whole(),
                                    {targets, dst.Dest().step}, dst.Whole(), {type, layout}, coeffs, InterLinear),
                    StatusNullPointer)
              << "type " << type << ", layout " << layout << ", plane " << plane;
        }
        EXPECT_TRUE(dst.Matches([&](i32 x, i32 y, i32 c) { return dst.Original(x, y, c); }));
      }
    }
  }
}

// Only a 16u bilinear takes a fraction below 1e-7 as 0. The source point of column 0 lies at x = d, where the samples
// fall to 0, so that a fraction of d costs 16u a whole unit; 8u only loses one where its sum would be whole, and the
// point lies half way down.
TEST(ImageWarp, OnlyA16uBilinearSnapsAFractionBelowTheBias) {
  constexpr f64 kBias = 1e-7;
  const f64 below = std::nextafter(kBias, 0.0), above = std::nextafter(kBias, 1.0);
  const struct {
    ElementTypeCode type;
    f64 d, y;
    std::vector<f64> samples;
    f64 value;
  } rows[] = {
      {Type16u, below, 0, {1000, 0, 1000, 0}, 1000},
      {Type16u, kBias, 0, {1000, 0, 1000, 0}, 999},
      {Type16u, above, 0, {1000, 0, 1000, 0}, 999},
      {Type32f, below, 0, {1000, 0, 1000, 0}, static_cast<f32>(1000 + (0 - 1000) * below)},
      {Type64f, below, 0, {1000, 0, 1000, 0}, 1000 + (0 - 1000) * below},
      // (0.5 + 10 (1 - d)) + (11 (1 - d) - 10 (1 - d)) / 2 falls just short of 11.
      {Type8u, below, 0.5, {10, 0, 11, 0}, 10},
  };
  for (const auto& [type, d, y, samples, value] : rows) {
    const TestImage src(type, 2, samples), dst(type, 2, {5, 5});
    ASSERT_EQ(Warp(src, dst, dst.Whole(), {1, 0, -d, 0, 1, -y}, InterLinear), StatusOk);
    EXPECT_EQ(dst.Values(), (std::vector<f64>{value, 5})) << "type " << type << " at " << d;
  }
}

// See the remap's test of the same name.
TEST(ImageWarp, AWindowOfNegativeZerosKeepsItsSign) {
  for (const ElementTypeCode type : {Type32f, Type64f}) {
    TestImage src(type, C1, {7, 7});
    Redraw(src, [&] { return ExpectedElement(type, -0.0).bits; });
    for (const i32 code : {InterLinear, InterCubicLagrange, InterCubicCatmullRom}) {
      const TestImage dst(type, C1, {7, 7});
      ASSERT_EQ(Warp(src, dst, dst.Whole(), kIdentity, code), StatusOk);
      EXPECT_TRUE(dst.MatchesBits([&](i32 x, i32 y, i32 c) { return Reference(src, code, x, y, c, Engine::kWarp); }))
          << "code " << code;
    }
  }
}

TEST(ImageWarp, OneBlockOfSpansIsTakenAndReleased) {
  const TestImage src(Type8u, C1, {4, 3}), dst(Type8u, C1, {9, 9});
  const AllocatorSpy spy;
  EXPECT_EQ(Warp(src, dst, dst.Whole(), kIdentity, InterLinear), StatusOk);
  EXPECT_EQ(Warp(src, dst, {0, 0, 1, kInt32Max}, {1, 0, 0, 0, 2e9, 0}, InterLinear), StatusNoMemory);
  EXPECT_EQ(spy.requestedBytes, 3 * 8);
  EXPECT_EQ(spy.liveBlocks, 0);
}

#ifdef VESK_HAS_SPARSE_MEMORY
TEST(ImageWarp, RowsMayLieBeyondFourGigabytes) {
  constexpr i32 kStep = 1 << 30;
  const SparseBytes src(size_t{8} * kStep), dst(size_t{8} * kStep);
  src.data()[size_t{5} * kStep + 1] = 77;
  for (i32 slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(WarpAffineImage({src.data(), {4, 8}, kStep}, {0, 0, 4, 8}, {dst.data(), kStep}, {0, 5, 4, 3},
                              {Type8u, C1}, {1, 0, 0, 0, 1, 1}, kAllCodes[slot]),
              StatusOk);
    EXPECT_EQ(std::exchange(dst.data()[size_t{6} * kStep + 1], 0), 77);
  }
}
#endif

#ifdef __SSE__
TEST(ImageWarp, UnderflowInAKernelNeitherTrapsNorShows) {
  constexpr u32 kFlag = _MM_EXCEPT_UNDERFLOW, kMask = _MM_MASK_UNDERFLOW;
  const TestImage src(Type32f, 2, {0, 2e-38, 0, 2e-38}), dst(Type32f, C1, {8, 2});
  const u32 usual = _mm_getcsr();
  for (const u32 state : {0U, kFlag, kMask, kFlag | kMask}) {
    _mm_setcsr((usual & ~(kFlag | kMask)) | state);
    const VeskStatus status = Warp(src, dst, dst.Whole(), {7, 0, 0, 0, 1, 0}, InterLinear);
    const u32 after = _mm_getcsr();
    _mm_setcsr(usual);
    EXPECT_EQ(status, StatusOk);
    EXPECT_EQ(after & (kFlag | kMask), state);
    EXPECT_EQ(std::fpclassify(static_cast<f32>(dst.At(1, 0))), FP_SUBNORMAL);
  }
}
#endif

}  // namespace
}  // namespace vesk::test
