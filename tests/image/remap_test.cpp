#include <cmath>
#include <utility>

#include "image/interp/run.h"
#include "image/interp/samplers.h"
#include "image/remap/kernels.h"
#include "tests/image/support.h"
#include "tests/support/sparse.h"

namespace vesk::test {
namespace {

constexpr f64 kNaN = std::numeric_limits<f64>::quiet_NaN();
constexpr f64 kInfinity = std::numeric_limits<f64>::infinity();

CoordinateMap MapOf(const TestImage& map) { return {map.Source().pixels, map.Source().step}; }

// The map's own value next to `value` toward `direction`. For a map of floats the direction is a float too: a double
// would make it a double's step, which the map rounds back to `value`.
f64 MapStep(ElementTypeCode map, f64 value, f64 direction) {
  return map == Type64f ? std::nextafter(value, direction)
                        : std::nextafter(static_cast<f32>(value), static_cast<f32>(direction));
}

// The coordinates of one axis that find faults, on the region from `low` to `high` of an axis of `extent` samples.
struct AxisPoints {
  f64 centreLow, centreHigh;  // Strictly inside the region, and where every window lies inside the image if it can.
  std::vector<f64> centre;    // Whole numbers and a hair below them, from centreLow to centreHigh.
  std::vector<f64> inside;    // The region's bounds, and a hair below each integer and half-integer in it.
  std::vector<f64> stray;     // The band's bounds and just beyond them, and what no region holds.
};

AxisPoints PointsOf(ElementTypeCode map, i32 low, i32 high, i32 extent) {
  AxisPoints points;
  const i32 first = std::max(low, 2), last = std::min(high - 1, extent - 4);
  points.centreLow = first <= last ? first + 0.01 : low + 0.01;
  points.centreHigh = first <= last ? last + 0.99 : std::max(low + 0.01, high - 0.01);
  for (i32 k = first + 1; k <= last; ++k)
    points.centre.insert(points.centre.end(), {1.0 * k, AsCoordinate(map, k - 5e-8)});
  if (points.centre.empty()) points.centre = {points.centreLow};
  points.inside = {
      1.0 * low, 1.0 * high, low + 0.5, high - 0.5, MapStep(map, low, kInfinity), MapStep(map, high, -kInfinity)};
  for (i32 k = low + 1; k <= high; ++k) {
    for (const f64 hair : {5e-8, 1e-7, 1.5e-7, 2e-7}) points.inside.push_back(AsCoordinate(map, k - hair));
    // Where the nearest pixel changes; a double just below a half, to which adding the half rounds up.
    points.inside.insert(points.inside.end(), {AsCoordinate(map, k - 0.5 - 5e-8), MapStep(map, k - 0.5, -kInfinity)});
  }
  points.stray = {low - 1.0,
                  high + 1.0,
                  MapStep(map, low - 1.0, -kInfinity),
                  MapStep(map, high + 1.0, kInfinity),
                  MapStep(map, low, -kInfinity),
                  MapStep(map, high, kInfinity),
                  low - 0.25,
                  high + 0.5,
                  kNaN,
                  kInfinity,
                  -kInfinity,
                  -1e30,
                  1e30};
  return points;
}

// Four rows, each longer than a run: the centre, so that whole runs take the quickest path; the region with its
// bounds; the band and beyond, twice. Where a row is not the centre, a third of the points is drawn at random.
TestImage HostileMap(ElementTypeCode map, const AxisPoints& points, i32 low, i32 high, bool isY, Random& random) {
  constexpr i32 kWidth = 71;
  constexpr i32 kKinds[2][4] = {{0, 1, 2, 2}, {0, 2, 1, 2}};
  std::vector<f64> values;
  for (const i32 kind : kKinds[isY]) {
    const std::vector<f64>& chosen = kind == 0 ? points.centre : (kind == 1 ? points.inside : points.stray);
    const f64 margin = kind == 2 ? 1.2 : 0;
    for (i32 i = 0; i < kWidth; ++i) {
      const bool drawn = random.Int(0, 2) == 0;
      if (kind == 0) {
        values.push_back(drawn ? random.Pick(chosen) : random.Double(points.centreLow, points.centreHigh));
      } else {
        values.push_back(drawn ? random.Double(low - margin, high + margin) : random.Pick(chosen));
      }
    }
  }
  return {map, kWidth, values};
}

// The region's border pixel faded into the destination's element `old`; `old` itself beyond the band.
Expected Faded(const TestImage& src, InclusiveRect roi, f64 x, f64 y, i32 channel, Expected old) {
  const bool inBand = x >= roi.left - 1 && x <= roi.right + 1 && y >= roi.top - 1 && y <= roi.bottom + 1;
  if (!inBand) return old;
  const auto axis = [&](f64 s, i32 low, i32 high) {
    // The distance is held in the precision of the maps.
    if (s < low) return std::pair{low, AsCoordinate(src.type, low - s)};
    if (s > high) return std::pair{high, AsCoordinate(src.type, s - high)};
    return std::pair{static_cast<i32>(s), 0.0};
  };
  const auto [column, dx] = axis(x, roi.left, roi.right);
  const auto [row, dy] = axis(y, roi.top, roi.bottom);
  const f64 cover = (1 - dx) * (1 - dy);
  const f64 wSrc = AsCoordinate(src.type, cover);
  const f64 wDst = dx > 0 && dy > 0 ? AsCoordinate(src.type, 1 - cover) : dx + dy;
  const f64 blend = src.At(column, row, channel) * wSrc + ValueOf(src.type, old.bits) * wDst;
  // Integers are truncated toward zero, floats rounded as stored; a NaN that the blend makes may be any NaN.
  return ExpectedElement(src.type, Truncated(src.type, blend));
}

// Sources: random elements; with a few of the values that break arithmetic; or tiny ones.
enum class Fill { kRandom, kSpecial, kTiny };

// Floats of either sign around the smallest normal, and both zeros; integers at both ends of their range.
u64 TinyBits(ElementTypeCode type, Random& random) {
  const u64 sign = random.Int(0, 1);
  switch (type) {
    case Type32f: return sign << 31 | (random.Int(0, 3) == 0 ? 0 : random.Int(1, 0x00900000));
    case Type64f: return sign << 63 | (random.Int(0, 3) == 0 ? 0 : random.Next() % 0x0012000000000000);
    default: {
      const std::vector<u64> ends = SpecialBits(type);
      return random.Pick(ends);
    }
  }
}

// Makes every element tiny, or about one in twelve special.
void Scatter(TestImage& image, Fill fill, Random& random) {
  if (fill == Fill::kTiny) Redraw(image, [&] { return TinyBits(image.type, random); });
  if (fill == Fill::kSpecial) AddSpecialValues(image, random, 12);
}

TestImage SourceOf(ElementTypeCode type, ChannelLayoutCode layout, ImageSize size, Fill fill, u64 seed) {
  TestImage src(type, layout, size, seed, {.rowPadding = 1, .flush = seed % 2 ? Flush::kStart : Flush::kEnd});
  Random random(seed);
  Scatter(src, fill, random);
  return src;
}

void ExpectKernelsOfRow(i32 row, const TestImage& src, Fill fill, InclusiveRect roi, Random& random) {
  const ElementTypeCode map = src.type == Type64f ? Type64f : Type32f;
  const TestImage xMap =
      HostileMap(map, PointsOf(map, roi.left, roi.right, src.size.width), roi.left, roi.right, false, random);
  const TestImage yMap =
      HostileMap(map, PointsOf(map, roi.top, roi.bottom, src.size.height), roi.top, roi.bottom, true, random);
  for (i32 entry = 0; entry < 10; ++entry) {
    const bool smooth = entry >= 5;
    const i32 code = kAllCodes[entry % 5];
    // The Lagrange window stays inside the image, which must therefore hold it.
    if (code == InterCubicLagrange && std::min(src.size.width, src.size.height) < 4) continue;
    TestImage dst(src.type, src.layout, xMap.size, random.Next());
    // What the source fades into is filled alike: where both are tiny, a blend in the band ends below the smallest
    // normal.
    Scatter(dst, fill, random);
    (smooth ? RemapSmoothKernelTable
            : RemapKernelTable)[row][entry % 5]({src.Source(), roi, MapOf(xMap), MapOf(yMap), dst.Dest(), dst.size});
    EXPECT_TRUE(dst.MatchesBits([&](i32 column, i32 line, i32 c) {
      const f64 x = xMap.At(column, line), y = yMap.At(column, line);
      const Expected old = dst.OriginalBits(column, line, c);
      if (dst.IsAlpha(c)) return old;
      if (x >= roi.left && x <= roi.right && y >= roi.top && y <= roi.bottom) return Reference(src, code, x, y, c);
      return smooth ? Faded(src, roi, x, y, c, old) : old;
    })) << "entry "
        << entry << ", image " << src.size.width << " x " << src.size.height << ", region " << roi.left << ", "
        << roi.top << " to " << roi.right << ", " << roi.bottom;
  }
}

TEST(ImageRemap, EveryKernelFollowsItsFormula) {
  constexpr i32 kRows[5][6] = {{0, 1, 2, 3, 8, 9},
                               {4, 5, 6, 7, 10, 11},
                               {12, 13, 14, 15, 16, 17},
                               {18, 19, 20, 21, 22, 23},
                               {24, 25, 26, 27, 28, 29}};
  // Every cubic and Lanczos window meets every edge of the small images, which are never square: each side in turn is
  // the one that decides a reduction or the window's placement.
  const struct {
    ImageSize size;
    Fill fill;
  } sources[] = {{{9, 8}, Fill::kRandom},  {{12, 10}, Fill::kSpecial}, {{4, 7}, Fill::kRandom}, {{8, 3}, Fill::kRandom},
                 {{7, 5}, Fill::kSpecial}, {{6, 9}, Fill::kRandom},    {{7, 6}, Fill::kTiny},   {{4, 5}, Fill::kTiny}};
  Random random(7);
  for (const ElementTypeCode type : kAllTypes) {
    for (const ChannelLayoutCode layout : kAllLayouts) {
      ASSERT_EQ(RemapKernelRow(type, layout), kRows[type][layout]);
      for (i32 i = 0; i < std::ssize(sources); ++i) {
        const auto [size, fill] = sources[i];
        const TestImage src = SourceOf(type, layout, size, fill, random.Next());
        const auto [width, height] = size;
        ExpectKernelsOfRow(kRows[type][layout], src, fill, {0, 0, width - 1, height - 1}, random);
        // Away from the image's corners, with a margin of its own on each side, the wider one on the left or at the
        // top in turn: one column or one row in the narrowest images.
        const i32 near = 1 + i % 2, far = 2 - i % 2;
        ExpectKernelsOfRow(kRows[type][layout], src, fill,
                           {near, far, std::max(width - 1 - far, near), std::max(height - 1 - near, far)}, random);
      }
    }
  }
}

using RemapEntryFn = VeskStatus (*)(const SourceImage&, ImageRect, CoordinateMap, CoordinateMap, DestImage, ImageSize,
                                    i32);

constexpr ElementTypeCode kEntryTypes[] = {Type8u, Type16u, Type32f};

RemapEntryFn EntryOf(ElementTypeCode type) {
  return type == Type8u ? RemapImage<u8> : (type == Type16u ? RemapImage<u16> : RemapImage<f32>);
}

// What the points of the source make of destination pixels that held 101, one pixel for each point.
std::vector<f64> RemapPoints(const TestImage& src, ImageRect roi, const std::vector<f64>& xs,
                             const std::vector<f64>& ys, i32 interpolation) {
  const i32 count = static_cast<i32>(xs.size());
  const TestImage xMap(Type32f, count, xs), yMap(Type32f, count, ys),
      dst(src.type, count, std::vector<f64>(xs.size(), 101));
  EXPECT_EQ(EntryOf(src.type)(src.Source(), roi, MapOf(xMap), MapOf(yMap), dst.Dest(), dst.size, interpolation),
            StatusOk);
  return dst.Values();
}

f64 RemapOne(const TestImage& src, ImageRect roi, f64 x, f64 y, i32 interpolation) {
  return RemapPoints(src, roi, {x}, {y}, interpolation)[0];
}

TEST(ImageRemap, WorkedNumbers) {
  for (const auto& [type, value] : {std::pair{Type8u, 21.0}, {Type16u, 20.0}, {Type32f, 20.5}}) {
    EXPECT_EQ(RemapOne({type, 2, {10, 21, 30, 41}}, {0, 0, 2, 2}, 0.5, 0.25, InterLinear), value);
  }
  // The 8u bias joins the upper row before the vertical step: added last, it would give 91. A map of floats cannot
  // hold this point, so the engines' sampler and the reference take it as it is.
  constexpr f64 kX = 0.318799303360922, kY = 0.23633366584159243;
  const TestImage step(Type8u, 2, {22, 153, 160, 213});
  const auto tap = [&](i32 column, i32 row) { return step.At(column, row); };
  EXPECT_EQ(Bilinear::Interpolate<u8>(kX, kY, tap), 90);
  EXPECT_EQ(Reference(step, InterLinear, kX, kY, 0).bits, 90U);

  const TestImage src(Type8u, 3, {7, 200, 40, 9, 9, 9});
  constexpr ImageRect kPastTheImage = {1, 0, kInt32Max, kInt32Max};
  EXPECT_EQ(RemapOne(src, kPastTheImage, 0.5, 0.7, InterNearest), 101);
  EXPECT_EQ(RemapOne(src, kPastTheImage, 0.5, 0.7, InterNearest | kSmooth), 150);
  EXPECT_EQ(RemapOne(src, kPastTheImage, 2, 0, InterNearest), 40);
  EXPECT_EQ(RemapOne(src, kPastTheImage, 2.0001, 0, InterNearest), 101);
  // A neighbour outside the region is read, even at weight 0.
  EXPECT_TRUE(std::isnan(RemapOne({Type32f, 2, {1, kInfinity, 2, 3}}, {0, 0, 1, 2}, 0, 0, InterLinear)));
}

// Each entry, with and without the smooth edge: a point inside the region takes the reduced code's kernel, and a point
// in the band around it keeps the destination or fades the border into it. Only the image's size counts: the region
// is two pixels across the small side, and runs two past the image along it, where the band lies beyond the image.
TEST(ImageRemap, ASmallImageGetsASimplerCode) {
  constexpr i32 kReduced[6][5] = {{1, 1, 1, 1, 1}, {1, 2, 2, 2, 2}, {1, 2, 2, 2, 2},
                                  {1, 2, 4, 6, 4}, {1, 2, 4, 6, 4}, {1, 2, 4, 6, 16}};
  for (const ElementTypeCode type : kEntryTypes) {
    for (i32 side = 1; side <= 6; ++side) {
      const bool narrow = side % 2 == 0;
      const TestImage src(type, C1, narrow ? ImageSize{side, 9} : ImageSize{9, side}, side);
      const f64 x = narrow ? 0.25 : 3.375, y = narrow ? 3.375 : 0;
      const f64 bandX = narrow ? side - 0.625 : x, bandY = narrow ? y : side - 0.625;
      const ImageRect roi = narrow ? ImageRect{0, 3, side + 2, 2} : ImageRect{3, 0, 2, side + 2};
      const InclusiveRect cut = narrow ? InclusiveRect{0, 3, side - 1, 4} : InclusiveRect{3, 0, 4, side - 1};
      for (i32 slot = 0; slot < 5; ++slot) {
        for (const i32 smooth : {0, kSmooth}) {
          const std::vector<f64> values = RemapPoints(src, roi, {x, bandX}, {y, bandY}, kAllCodes[slot] | smooth);
          EXPECT_EQ(ExpectedElement(type, values[0]).bits, Reference(src, kReduced[side - 1][slot], x, y, 0).bits)
              << "type " << type << ", side " << side << ", slot " << slot << ", smooth " << (smooth != 0);
          const Expected old = ExpectedElement(type, 101);
          EXPECT_EQ(ExpectedElement(type, values[1]).bits,
                    smooth ? Faded(src, cut, bandX, bandY, 0, old).bits : old.bits)
              << "type " << type << ", side " << side << ", slot " << slot << ", smooth " << (smooth != 0);
        }
      }
    }
  }
}

// Each fault is added to those before it, and must win over them, in every entry.
TEST(ImageRemap, StatusesComeInOrder) {
  for (const ElementTypeCode type : kEntryTypes) {
    const TestImage image(type, C1, {8, 5}), map(Type32f, 1, {1}), dst(type, 1, {101});
    SourceImage src = image.Source();
    ImageRect roi = {8, 0, 1, 1};
    CoordinateMap yMap = MapOf(map);
    const auto call = [&](i32 code) { return EntryOf(type)(src, roi, MapOf(map), yMap, dst.Dest(), dst.size, code); };
    EXPECT_EQ(call(InterLinear), StatusRoiOutsideImage) << type;
    yMap.step = 0;
    EXPECT_EQ(call(InterLinear), StatusBadStep) << type;
    for (const i32 code : {3, 5, 7, 8, i32{InterSmoothEdge}}) EXPECT_EQ(call(code), StatusBadInterpolation) << type;
    roi.y = -1;
    EXPECT_EQ(call(3), StatusBadSize) << type;
    yMap.values = nullptr;
    EXPECT_EQ(call(3), StatusNullPointer) << type;
    EXPECT_EQ(dst.At(0, 0), 101) << type;
  }
}

struct RemapCall {
  SourceImage src;
  ImageRect roi;
  CoordinateMap xMap, yMap;
  DestImage dst;
  ImageSize dstSize;
  i32 code;
};

// Each row spoils one argument, or sets it to the last value that passes, and leaves the others valid.
TEST(ImageRemap, EachCheckDecidesAlone) {
  const struct {
    void (*change)(RemapCall& call);
    VeskStatus status;
  } rows[] = {
      {[](RemapCall&) {}, StatusOk},
      {[](RemapCall& c) { c.src.pixels = nullptr; }, StatusNullPointer},
      {[](RemapCall& c) { c.dst.pixels = nullptr; }, StatusNullPointer},
      {[](RemapCall& c) { c.xMap.values = nullptr; }, StatusNullPointer},
      {[](RemapCall& c) { c.yMap.values = nullptr; }, StatusNullPointer},
      {[](RemapCall& c) { c.src.size.width = 0; }, StatusBadSize},
      {[](RemapCall& c) { c.src.size.height = 0; }, StatusBadSize},
      {[](RemapCall& c) {
         c.src.size = {1, 1};
       },
       StatusOk},
      {[](RemapCall& c) { c.roi.x = -1; }, StatusBadSize},
      {[](RemapCall& c) { c.roi.y = -1; }, StatusBadSize},
      {[](RemapCall& c) { c.roi.width = 0; }, StatusBadSize},
      {[](RemapCall& c) { c.roi.height = 0; }, StatusBadSize},
      {[](RemapCall& c) {
         c.roi = {7, 4, 1, 1};
       },
       StatusOk},
      {[](RemapCall& c) { c.roi.x = 8; }, StatusRoiOutsideImage},
      {[](RemapCall& c) { c.roi.y = 5; }, StatusRoiOutsideImage},
      {[](RemapCall& c) { c.dstSize.width = 0; }, StatusBadSize},
      {[](RemapCall& c) { c.dstSize.height = 0; }, StatusBadSize},
      {[](RemapCall& c) { c.src.step = 0; }, StatusBadStep},
      {[](RemapCall& c) { c.dst.step = 0; }, StatusBadStep},
      {[](RemapCall& c) { c.xMap.step = 0; }, StatusBadStep},
      {[](RemapCall& c) { c.yMap.step = -1; }, StatusBadStep},
      {[](RemapCall& c) { c.src.step = c.dst.step = c.xMap.step = c.yMap.step = 1; }, StatusOk},
      {[](RemapCall& c) { c.code = 0; }, StatusBadInterpolation},
      {[](RemapCall& c) { c.code = 15; }, StatusBadInterpolation},
      {[](RemapCall& c) { c.code = 17; }, StatusBadInterpolation},
      {[](RemapCall& c) { c.code = InterLanczos | 0x40000000; }, StatusBadInterpolation},
      {[](RemapCall& c) { c.code = InterLanczos | kSmooth; }, StatusOk},
      {[](RemapCall& c) { c.code = 3 | kSmooth; }, StatusBadInterpolation},
  };
  const TestImage map(Type32f, 1, {1.5});
  for (const ElementTypeCode type : kEntryTypes) {
    const TestImage image(type, C1, {8, 5});
    for (const i32 code : kAllCodes) {
      for (i32 i = 0; i < std::ssize(rows); ++i) {
        const TestImage dst(type, 1, {101});
        RemapCall call = {image.Source(), image.Whole(), MapOf(map), MapOf(map), dst.Dest(), dst.size, code};
        rows[i].change(call);
        EXPECT_EQ(EntryOf(type)(call.src, call.roi, call.xMap, call.yMap, call.dst, call.dstSize, call.code),
                  rows[i].status)
            << "type " << type << ", row " << i << ", code " << code;
        if (rows[i].status != StatusOk) {
          EXPECT_EQ(dst.At(0, 0), 101) << "type " << type << ", row " << i;
        }
      }
    }
  }
}

// Map values are compared with the region in doubles, although a bound beyond 2^24 has no float of its own: the float
// that a bound rounds to may lie outside the region. Each row of the maps is one run, whose other point lies inside,
// and each of the four bounds in turn has such a float just outside it.
TEST(ImageRemap, ARegionBeyondTheFloatsKeepsItsBounds) {
  // As floats, the columns are 2^24 + 4 to 2^24 + 8 and the rows 2^24 to 2^24 + 4.
  constexpr ImageRect kRegion = {(1 << 24) + 5, (1 << 24) + 1, 3, 3};
  constexpr f64 kColumn = (1 << 24) + 6, kLeftOf = (1 << 24) + 4, kRightOf = (1 << 24) + 8;
  constexpr f64 kRow = (1 << 24) + 2, kAbove = 1 << 24, kBelow = (1 << 24) + 4;
  constexpr ImageSize kExtent = {kRegion.x + 5, kRegion.y + 5};
  // Rows one byte apart: pixel (x, y) is byte x + y.
  const std::vector<u8> pixels(size_t{kExtent.width} + kExtent.height, 7);
  const TestImage xMap(Type32f, 2, {kColumn, kLeftOf, kColumn, kRightOf, kColumn, kColumn, kColumn, kColumn});
  const TestImage yMap(Type32f, 2, {kRow, kRow, kRow, kRow, kRow, kAbove, kRow, kBelow});
  for (const i32 code : kAllCodes) {
    for (const i32 smooth : {0, kSmooth}) {
      const TestImage dst(Type8u, 2, std::vector<f64>(8, 101));
      ASSERT_EQ(RemapImage<u8>({pixels.data(), kExtent, 1}, kRegion, MapOf(xMap), MapOf(yMap), dst.Dest(), dst.size,
                               code | smooth),
                StatusOk);
      // In the band, one pixel from the bound, the source has no weight left.
      EXPECT_EQ(dst.Values(), (std::vector<f64>{7, 101, 7, 101, 7, 101, 7, 101})) << code << ", smooth " << smooth;
    }
  }
}

// The points of a run are sampled together once all of them lie in the region. Each row of the maps is one run whose
// points lie in the region but one, in each lane in turn: just outside a bound, a NaN or an infinity, in x or in y.
TEST(ImageRemap, EachPointOfARunIsTestedAlone) {
  constexpr ImageRect kRoi = {1, 2, 6, 3};
  constexpr InclusiveRect kRegion = {1, 2, 6, 4};
  const f64 xStrays[] = {MapStep(Type32f, 1, -kInfinity), MapStep(Type32f, 6, kInfinity), kNaN, kInfinity, -kInfinity};
  const f64 yStrays[] = {MapStep(Type32f, 2, -kInfinity), MapStep(Type32f, 4, kInfinity), kNaN, kInfinity, -kInfinity};
  Random random(3);
  std::vector<f64> xs, ys;
  for (i32 row = 0; row < kRunLength; ++row) {
    for (i32 lane = 0; lane < kRunLength; ++lane) {
      f64 x = random.Float(kRegion.left, kRegion.right), y = random.Float(kRegion.top, kRegion.bottom);
      if (lane == row) (row % 2 ? y : x) = (row % 2 ? yStrays : xStrays)[row / 2 % 5];
      xs.push_back(x);
      ys.push_back(y);
    }
  }
  const TestImage xMap(Type32f, kRunLength, xs), yMap(Type32f, kRunLength, ys);
  for (const ElementTypeCode type : kEntryTypes) {
    const TestImage src(type, C1, {9, 7}, type + 5);
    for (const i32 code : kAllCodes) {
      for (const i32 smooth : {0, kSmooth}) {
        const TestImage dst(type, kRunLength, std::vector<f64>(xs.size(), 101));
        ASSERT_EQ(EntryOf(type)(src.Source(), kRoi, MapOf(xMap), MapOf(yMap), dst.Dest(), dst.size, code | smooth),
                  StatusOk);
        EXPECT_TRUE(dst.MatchesBits([&](i32 column, i32 line, i32 c) {
          const f64 x = xMap.At(column, line), y = yMap.At(column, line);
          if (column != line) return Reference(src, code, x, y, c);
          const Expected old = dst.OriginalBits(column, line, c);
          return smooth ? Faded(src, kRegion, x, y, c, old) : old;
        })) << "code "
            << code << ", smooth " << (smooth != 0);
      }
    }
  }
}

// Every zero product of a window of -0 is -0 where every weight is +0 or positive, and a sum that starts from its
// first term keeps that sign. A store that flushes tiny floats gives +0.
TEST(ImageRemap, AWindowOfNegativeZerosKeepsItsSign) {
  for (const ElementTypeCode type : {Type32f, Type64f}) {
    TestImage src(type, C1, {7, 7});
    Redraw(src, [&] { return ExpectedElement(type, -0.0).bits; });
    std::vector<f64> xs, ys;
    for (i32 i = 0; i < 49; ++i) {
      xs.push_back(i % 7);
      ys.push_back(i / 7);
    }
    const TestImage xMap(type, 7, xs), yMap(type, 7, ys);
    for (i32 slot = 1; slot < 5; ++slot) {
      const TestImage dst(type, C1, {7, 7});
      RemapKernelTable[RemapKernelRow(type, C1)][slot](
          {src.Source(), {0, 0, 6, 6}, MapOf(xMap), MapOf(yMap), dst.Dest(), dst.size});
      EXPECT_TRUE(dst.MatchesBits([&](i32 x, i32 y, i32 c) { return Reference(src, kAllCodes[slot], x, y, c); }))
          << "slot " << slot;
    }
  }
}

// A position takes the integer k as its base from the double that, with 1e-7 added, first reaches k.
TEST(ImageRemap, TheBaseIndexTurnsAtItsBias) {
  const TestImage src(Type64f, 4, {0, 0, 100, 0, 0, 0, 100, 0});
  f64 turn = 2 - 1e-7;
  while (static_cast<i32>(turn + 1e-7) >= 2) turn = std::nextafter(turn, 0.0);
  while (static_cast<i32>(turn + 1e-7) < 2) turn = std::nextafter(turn, 3.0);
  const f64 before = std::nextafter(turn, 0.0);
  const TestImage xMap(Type64f, 2, {before, turn}), yMap(Type64f, 2, {0, 0});
  const TestImage dst(Type64f, C1, {2, 1});
  RemapKernelTable[RemapKernelRow(Type64f, C1)][KernelSlot(InterLinear)](
      {src.Source(), {0, 0, 3, 1}, MapOf(xMap), MapOf(yMap), dst.Dest(), dst.size});
  // From column 1, nearly all the way to column 2; then from column 2, a hair backward.
  EXPECT_EQ(dst.At(0, 0), 100 * (before - 1));
  EXPECT_EQ(dst.At(1, 0), 100 + (0 - 100) * (turn - 2));
}

#ifdef VESK_HAS_SPARSE_MEMORY
// The source, both maps and the destination have rows 1 GiB apart, and the region and the points lie in row 5.
TEST(ImageRemap, RowsMayLieBeyondFourGigabytes) {
  constexpr i32 kStep = 1 << 30;
  const SparseBytes src(size_t{8} * kStep), xMap(size_t{8} * kStep), yMap(size_t{8} * kStep), dst(size_t{8} * kStep);
  for (i32 row = 0; row < 8; ++row) src.data()[ptrdiff_t{row} * kStep + 2] = static_cast<u8>(10 * row);
  for (i32 row = 5; row < 8; ++row) {
    Store(xMap.data() + ptrdiff_t{row} * kStep + 4, 2.0F);
    Store(yMap.data() + ptrdiff_t{row} * kStep + 4, 5.0F);
  }
  for (const i32 code : kAllCodes) {
    EXPECT_EQ(RemapImage<u8>({src.data(), {8, 8}, kStep}, {2, 5, 1, 1}, {xMap.data(), kStep}, {yMap.data(), kStep},
                             {dst.data(), kStep}, {2, 8}, code),
              StatusOk);
    for (i32 row = 0; row < 8; ++row) {
      EXPECT_EQ(std::exchange(dst.data()[ptrdiff_t{row} * kStep + 1], 0), row < 5 ? 0 : 50) << code << ", row " << row;
    }
  }
}

// A map of doubles holds points off the float grid beyond 2^24, which the region's bounds must meet as doubles. One
// image is tall and the other wide; in each, the points of a run lie a quarter of a pixel outside the region's first
// and last row or column, in the band, beside a point inside.
TEST(ImageRemap, DoublesBeyondTheFloatsKeepTheRegionsBounds) {
  constexpr i32 kFar = (1 << 24) + 1;  // As a float, 2^24; kFar + 2 becomes 2^24 + 4.
  for (const bool wide : {false, true}) {
    const ImageSize size = wide ? ImageSize{kFar + 4, 8} : ImageSize{8, kFar + 4};
    const i32 step = size.width * i32{sizeof(f64)};
    const SparseBytes pixels(size_t{8} * size.width * size.height);
    // Only the pixels around the points hold 7.
    for (i32 far = kFar - 3; far < kFar + 4; ++far) {
      for (i32 near = 0; near < 8; ++near) {
        Store(pixels.data() + ptrdiff_t{wide ? near : far} * step + ptrdiff_t{wide ? far : near} * 8, 7.0);
      }
    }
    const InclusiveRect roi = wide ? InclusiveRect{kFar, 1, kFar + 2, 6} : InclusiveRect{1, kFar, 6, kFar + 2};
    const std::vector<f64> along = {kFar + 1.0, kFar - 0.25, kFar + 1.0, kFar + 2.25}, across(4, 3.0);
    const TestImage xMap(Type64f, 2, wide ? along : across), yMap(Type64f, 2, wide ? across : along);
    for (i32 slot = 0; slot < 5; ++slot) {
      for (const bool smooth : {false, true}) {
        const TestImage dst(Type64f, 2, std::vector<f64>(4, 101));
        (smooth ? RemapSmoothKernelTable : RemapKernelTable)[RemapKernelRow(Type64f, C1)][slot](
            {{pixels.data(), size, step}, roi, MapOf(xMap), MapOf(yMap), dst.Dest(), dst.size});
        // Inside, the weights of the window sum to 1 within a few units of a double. In the band a quarter of the
        // source is blended in.
        const f64 band = smooth ? 7 * 0.75 + 101 * 0.25 : 101;
        EXPECT_TRUE(dst.Matches([&](i32 x, i32, i32) {
          return x == 0 ? Allowed{7 - 1e-13, 7 + 1e-13} : Allowed{band, band};
        })) << (wide ? "wide" : "tall")
            << ", slot " << slot << ", smooth " << smooth;
      }
    }
  }
}
#endif

}  // namespace
}  // namespace vesk::test
