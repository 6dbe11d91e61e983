// Images of any format, and the interpolations written out directly, for the tests of both engines.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "image/format.h"
#include "image/records.h"
#include "tests/support/strided_volume.h"

namespace vesk::test {

constexpr ElementTypeCode kAllTypes[] = {Type8u, Type32f, Type16u, Type64f, Type16s};
constexpr ChannelLayoutCode kAllLayouts[] = {C1, C3, AC4, P3, C4, P4};
constexpr i32 kAllCodes[] = {InterNearest, InterLinear, InterCubicLagrange, InterCubicCatmullRom, InterLanczos};
constexpr i32 kSmooth = InterSmoothEdge;

// The values that an element may have.
struct Allowed {
  f64 low, high;
};

// Elements are read and written as doubles. They start random, in guarded memory whose rows are misaligned.
class TestImage {
 public:
  TestImage(ElementTypeCode elementType, ChannelLayoutCode pixelLayout, ImageSize extent, u64 seed = 1,
            Strides strides = {.rowPadding = 3});
  // One channel, given row by row.
  TestImage(ElementTypeCode elementType, i32 width, const std::vector<f64>& values);

  SourceImage Source() const { return {Dest().pixels, size, bytes_.Step()}; }
  DestImage Dest() const;
  ImageRect Whole() const { return {0, 0, size.width, size.height}; }
  bool IsAlpha(i32 channel) const { return layout == AC4 && channel == 3; }

  f64 At(i32 x, i32 y, i32 channel = 0) const;
  void Set(i32 x, i32 y, i32 channel, f64 value);
  std::vector<f64> Values() const;
  Allowed Original(i32 x, i32 y, i32 channel) const;

  // Whether each element is one of allowed(x, y, channel), and nothing between or around the rows was written.
  testing::AssertionResult Matches(const std::function<Allowed(i32, i32, i32)>& allowed) const;
  // Whether nothing between or around the rows was written.
  bool Intact() const { return bytes_.Intact(); }

  const ElementTypeCode type;
  const ChannelLayoutCode layout;
  const ImageSize size;
  const i32 channels;  // Alpha included.

 private:
  u8* Address(i32 x, i32 y, i32 channel) const;

  StridedVolume<u8> bytes_;
  std::vector<f64> original_;
};

// `value` in the precision of the maps and weights that go with `type`.
inline f64 AsCoordinate(ElementTypeCode type, f64 value) { return type == Type64f ? value : static_cast<f32>(value); }

// `value` as an element; integers are truncated.
f64 Truncated(ElementTypeCode type, f64 value);

// What the interpolation `code` gives at (x, y), up to the noise of another order of operations.
Allowed Interpolated(const TestImage& image, i32 code, f64 x, f64 y, i32 channel);

}  // namespace vesk::test
