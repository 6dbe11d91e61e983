// Images of any format, and the interpolations written out directly, for the tests of both engines.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "image/format.h"
#include "image/records.h"
#include "tests/support/random.h"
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

// What an element must hold: exactly these bits (zero-extended), or any quiet NaN where arithmetic makes one, since
// neither the sign nor the payload of such a NaN is fixed.
struct Expected {
  u64 bits = 0;
  bool anyNaN = false;
};

// Where the two engines part: the warp copies a double as a number, and snaps a 16u bilinear fraction below 1e-7.
enum class Engine { kRemap, kWarp };

// Elements are read and written as doubles. They start random, in guarded memory whose rows are misaligned.
class TestImage {
 public:
  TestImage(ElementTypeCode elementType, ChannelLayoutCode pixelLayout, ImageSize extent, u64 seed = 1,
            Strides strides = {.rowPadding = 3});
  // One channel, given row by row, NaNs included.
  TestImage(ElementTypeCode elementType, i32 width, const std::vector<f64>& values);

  SourceImage Source() const { return {Dest().pixels, size, bytes_.Step()}; }
  DestImage Dest() const;
  ImageRect Whole() const { return {0, 0, size.width, size.height}; }
  bool IsAlpha(i32 channel) const { return layout == AC4 && channel == 3; }

  f64 At(i32 x, i32 y, i32 channel = 0) const;
  void Set(i32 x, i32 y, i32 channel, f64 value);
  // The element's own bits, zero-extended: a signalling NaN stays signalling.
  u64 Bits(i32 x, i32 y, i32 channel) const;
  // Stores the bits and takes them as the element's original value.
  void SetOriginalBits(i32 x, i32 y, i32 channel, u64 bits);
  std::vector<f64> Values() const;
  Allowed Original(i32 x, i32 y, i32 channel) const;
  Expected OriginalBits(i32 x, i32 y, i32 channel) const { return {original_[Index(x, y, channel)]}; }

  // Whether each element is one of allowed(x, y, channel), and nothing between or around the rows was written.
  testing::AssertionResult Matches(const std::function<Allowed(i32, i32, i32)>& allowed) const;
  // The same, to the bit.
  testing::AssertionResult MatchesBits(const std::function<Expected(i32, i32, i32)>& expected) const;

  const ElementTypeCode type;
  const ChannelLayoutCode layout;
  const ImageSize size;
  const i32 channels;  // Alpha included.

 private:
  u8* Address(i32 x, i32 y, i32 channel) const;
  size_t Index(i32 x, i32 y, i32 channel) const {
    return (static_cast<size_t>(y) * size.width + x) * channels + channel;
  }

  StridedVolume<u8> bytes_;
  std::vector<u64> original_;  // The bits of each element.
};

// `value` in the precision of the maps and weights that go with `type`.
inline f64 AsCoordinate(ElementTypeCode type, f64 value) { return type == Type64f ? value : static_cast<f32>(value); }

// `value` as an element; integers are truncated.
f64 Truncated(ElementTypeCode type, f64 value);

// The element of `type` whose bits are `bits`, widened: a signalling NaN arrives quiet.
f64 ValueOf(ElementTypeCode type, u64 bits);

// Bit patterns that break arithmetic: signalling and quiet NaNs with payloads and either sign, infinities, both zeros,
// subnormals and the largest finite value; for integers, the ends of their range, where the cubics saturate.
std::vector<u64> SpecialBits(ElementTypeCode type);

// Gives each element in turn, row by row and channel by channel, the bits that `draw` returns, if it returns any, as
// its original value.
void Redraw(TestImage& image, const std::function<std::optional<u64>()>& draw);

// About one element in `oneIn` becomes one of the special bit patterns.
void AddSpecialValues(TestImage& image, Random& random, i32 oneIn);

// `value` stored as an element of `type`, which holds it exactly (or, for a float, rounds it as a store does). A NaN
// comes from arithmetic, and stands for any quiet NaN.
Expected ExpectedElement(ElementTypeCode type, f64 value);

// The four-node Lagrange weights of the fraction t, evaluated in the nested forms that fix their bits:
// ((t * (-1/6) + 1/2) * t + (-1/3)) * t, 1/2 (t^3 - t) + (1 - t^2), t + ((t * (-1/2) + 1/2) * t) * t and
// (t^3 - t) * (1/6), with t^2 = t * t, t^3 - t = t^2 * t - t and the nearest doubles to the constants. At the nodes
// each selects its tap exactly.
std::array<f64, 4> LagrangeReference(f64 t);

// The Catmull-Rom weights, term by term as written: -0.5t^3 + t^2 - 0.5t, 1.5t^3 - 2.5t^2 + 1, -1.5t^3 + 2t^2 + 0.5t
// and 0.5t^3 - 0.5t^2, with t^2 = t * t and t^3 = t^2 * t.
std::array<f64, 4> CatmullRomReference(f64 t);

// The weights of the three-lobed window at `first` + k, k = 0 to 5, normalised in tap order; the third of each
// distance rounded to f32 or kept in f64.
std::array<f64, 6> LanczosReference(f64 first, bool thirdInF32);

// What the interpolation `code` stores at the point (x, y) of the region: the engines' own order of operations,
// constants and precision, from the position's split to the element's store.
Expected Reference(const TestImage& image, i32 code, f64 x, f64 y, i32 channel, Engine engine = Engine::kRemap);

}  // namespace vesk::test
