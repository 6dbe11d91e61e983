#include <cmath>

#include "image/remap/kernels.h"
#include "tests/image/support.h"

namespace vesk::test {
namespace {

constexpr f64 kNaN = std::numeric_limits<f64>::quiet_NaN();
constexpr f64 kInfinity = std::numeric_limits<f64>::infinity();

CoordinateMap MapOf(const TestImage& map) { return {map.Source().pixels, map.Source().step}; }

// Row 0 stays from `low` to `high`. Row 1 also strays into the band and beyond. Both are longer than a run.
TestImage HostileMap(ElementTypeCode type, i32 low, i32 high, Random& random) {
  constexpr i32 kWidth = 71;
  const f64 inside[] = {1.0 * low, 1.0 * high, low + 0.5, high - 0.5, low + 1 - 6e-8, high - 5e-8};
  const f64 outside[] = {kNaN, kInfinity, -1e30, low - 1.0, high + 1.0, low - 1.001, low - 1e-12, high + 0.25};
  std::vector<f64> values;
  for (i32 i = 0; i < 2 * kWidth; ++i) {
    const f64 margin = i < kWidth ? 0 : 1.2;
    const i32 kind = random.Int(0, 7);
    if (kind == 0) {
      values.push_back(inside[random.Next() % std::size(inside)]);
    } else if (kind == 1 && margin > 0) {
      values.push_back(outside[random.Next() % std::size(outside)]);
    } else {
      values.push_back(random.Double(low - margin, high + margin));
    }
  }
  return {type == Type64f ? Type64f : Type32f, kWidth, values};
}

// The border pixel faded into `old`; `old` itself beyond the band.
Allowed Faded(const TestImage& src, InclusiveRect roi, f64 x, f64 y, i32 channel, f64 old) {
  if (!(x >= roi.left - 1 && x <= roi.right + 1 && y >= roi.top - 1 && y <= roi.bottom + 1)) return {old, old};
  const f64 dx = AsCoordinate(src.type, std::max({roi.left - x, x - roi.right, 0.0}));
  const f64 dy = AsCoordinate(src.type, std::max({roi.top - y, y - roi.bottom, 0.0}));
  const f64 wSrc = AsCoordinate(src.type, (1 - dx) * (1 - dy));
  const f64 wDst = dx == 0 || dy == 0 ? dx + dy : AsCoordinate(src.type, 1 - (1 - dx) * (1 - dy));
  const f64 border = src.At(std::clamp(static_cast<i32>(x), roi.left, roi.right),
                            std::clamp(static_cast<i32>(y), roi.top, roi.bottom), channel);
  const f64 blend = Truncated(src.type, border * wSrc + old * wDst);
  return {blend, blend};
}

void ExpectKernelsOfRow(i32 row, ElementTypeCode type, ChannelLayoutCode layout, InclusiveRect roi) {
  Random random(row);
  const TestImage src(type, layout, {9, 8}, row, {.rowPadding = 1, .flush = row % 2 ? Flush::kStart : Flush::kEnd});
  const TestImage xMap = HostileMap(type, roi.left, roi.right, random);
  const TestImage yMap = HostileMap(type, roi.top, roi.bottom, random);
  for (i32 entry = 0; entry < 10; ++entry) {
    const bool smooth = entry >= 5;
    const TestImage dst(type, layout, xMap.size, 99);
    (smooth ? RemapSmoothKernelTable
            : RemapKernelTable)[row][entry % 5]({src.Source(), roi, MapOf(xMap), MapOf(yMap), dst.Dest(), dst.size});
    EXPECT_TRUE(dst.Matches([&](i32 column, i32 line, i32 c) {
      const f64 x = xMap.At(column, line), y = yMap.At(column, line);
      const Allowed old = dst.Original(column, line, c);
      if (dst.IsAlpha(c)) return old;
      if (Contains(roi, x, y)) return Interpolated(src, kAllCodes[entry % 5], x, y, c);
      return smooth ? Faded(src, roi, x, y, c, old.low) : old;
    })) << "entry "
        << entry;
  }
}

TEST(ImageRemap, EveryKernelFollowsItsFormula) {
  constexpr i32 kRows[5][6] = {{0, 1, 2, 3, 8, 9},
                               {4, 5, 6, 7, 10, 11},
                               {12, 13, 14, 15, 16, 17},
                               {18, 19, 20, 21, 22, 23},
                               {24, 25, 26, 27, 28, 29}};
  for (const ElementTypeCode type : kAllTypes) {
    for (const ChannelLayoutCode layout : kAllLayouts) {
      ExpectKernelsOfRow(kRows[type][layout], type, layout, {0, 0, 8, 7});
      ExpectKernelsOfRow(kRows[type][layout], type, layout, {2, 3, 5, 6});
    }
  }
}

// What one point of the source makes of a destination pixel that held 101.
f64 RemapOne(const TestImage& src, ImageRect roi, f64 x, f64 y, i32 interpolation) {
  const TestImage xMap(Type32f, 1, {x}), yMap(Type32f, 1, {y}), dst(src.type, 1, {101});
  const auto entry = src.type == Type8u ? RemapImage<u8> : (src.type == Type16u ? RemapImage<u16> : RemapImage<f32>);
  EXPECT_EQ(entry(src.Source(), roi, MapOf(xMap), MapOf(yMap), dst.Dest(), dst.size, interpolation), StatusOk);
  return dst.At(0, 0);
}

TEST(ImageRemap, WorkedNumbers) {
  for (const auto& [type, value] : {std::pair{Type8u, 21.0}, {Type16u, 20.0}, {Type32f, 20.5}}) {
    EXPECT_EQ(RemapOne({type, 2, {10, 21, 30, 41}}, {0, 0, 2, 2}, 0.5, 0.25, InterLinear), value);
  }
  const TestImage src(Type8u, 3, {7, 200, 40, 9, 9, 9});
  constexpr ImageRect kPastTheImage = {1, 0, kInt32Max, kInt32Max};
  EXPECT_EQ(RemapOne(src, kPastTheImage, 0.5, 0.7, InterNearest), 101);
  EXPECT_EQ(RemapOne(src, kPastTheImage, 0.5, 0.7, InterNearest | kSmooth), 150);
  EXPECT_EQ(RemapOne(src, kPastTheImage, 2, 0, InterNearest), 40);
  EXPECT_EQ(RemapOne(src, kPastTheImage, 2.0001, 0, InterNearest), 101);
  // A neighbour outside the region is read, even at weight 0.
  EXPECT_TRUE(std::isnan(RemapOne({Type32f, 2, {1, kInfinity, 2, 3}}, {0, 0, 1, 2}, 0, 0, InterLinear)));
}

TEST(ImageRemap, ASmallImageGetsASimplerCode) {
  constexpr i32 kReduced[6][5] = {{1, 1, 1, 1, 1}, {1, 2, 2, 2, 2}, {1, 2, 2, 2, 2},
                                  {1, 2, 4, 6, 4}, {1, 2, 4, 6, 4}, {1, 2, 4, 6, 16}};
  for (i32 side = 1; side <= 6; ++side) {
    const bool narrow = side % 2 == 0;
    const TestImage src(Type32f, C1, narrow ? ImageSize{side, 9} : ImageSize{9, side});
    const f64 x = narrow ? 0.25 : 3.375, y = narrow ? 3.375 : 0;
    for (i32 slot = 0; slot < 5; ++slot) {
      EXPECT_NEAR(RemapOne(src, src.Whole(), x, y, kAllCodes[slot]),
                  Interpolated(src, kReduced[side - 1][slot], x, y, 0).low, 1e-3)
          << "side " << side << ", slot " << slot;
    }
  }
}

// Each fault is added to those before it, and must win over them.
TEST(ImageRemap, StatusesComeInOrder) {
  const TestImage image(Type8u, C1, {4, 4}), map(Type32f, 1, {1}), dst(Type8u, 1, {101});
  SourceImage src = image.Source();
  ImageRect roi = {4, 0, 1, 1};
  CoordinateMap yMap = MapOf(map);
  const auto call = [&](i32 code) { return RemapImage<u8>(src, roi, MapOf(map), yMap, dst.Dest(), dst.size, code); };
  EXPECT_EQ(call(InterLinear), StatusRoiOutsideImage);
  yMap.step = 0;
  EXPECT_EQ(call(InterLinear), StatusBadStep);
  for (const i32 code : {3, 5, 7, 8, i32{InterSmoothEdge}}) EXPECT_EQ(call(code), StatusBadInterpolation);
  roi.y = -1;
  EXPECT_EQ(call(3), StatusBadSize);
  yMap.values = nullptr;
  EXPECT_EQ(call(3), StatusNullPointer);
  EXPECT_EQ(dst.At(0, 0), 101);
}

}  // namespace
}  // namespace vesk::test
