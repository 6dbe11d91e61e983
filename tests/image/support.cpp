/*
 * Keeps test images in padded memory beside a record of their original bits, and computes what an
 * interpolation must store, one element at a time. WithType turns the runtime element code into a
 * C++ type, and nearly every typed step goes through it. Reference splits a position into taps and
 * weights per axis, sums the window in f64, converts through one of two store rules and wraps the
 * result with Holding. MatchesBits then compares an image with such results, while Matches checks
 * ranges of values. The order of the floating-point operations is part of the result, so
 * regrouping a sum can change the expected bits.
 */
#include "tests/image/support.h"

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>

namespace vesk::test {
namespace {

// Calls visit with a zero of the element type.
template <class Visit>
auto WithType(ElementTypeCode type, Visit visit) {
  // The return type is deduced, so visit must return the same type for all five element types. The
  // default branch serves 16s, and any unlisted code is treated as 16s too.
  switch (type) {
    case Type8u: return visit(u8{});
    case Type32f: return visit(f32{});
    case Type16u: return visit(u16{});
    case Type64f: return visit(f64{});
    default: return visit(i16{});
  }
}

// The braces compile without a narrowing error because sizeof is a constant that fits i32.
i32 ElementBytes(ElementTypeCode type) {
  return WithType(type, [](auto zero) { return i32{sizeof zero}; });
}

// Seventeen significant digits tell any two doubles apart. Going through ValueOf also makes an 8u
// element print as a number, not as a character.
std::string Described(ElementTypeCode type, u64 bits) {
  std::ostringstream text;
  text << std::setprecision(17) << ValueOf(type, bits) << " (bits 0x" << std::hex << bits << ")";
  return text.str();
}

template <class T>
u64 BitsOf(T element) {
  // Starting from zero leaves the bytes above a narrow element clear, so an i16 of -1 gives 0xFFFF
  // and not a sign-extended value. The copy fills the low-order bytes on a little-endian machine.
  u64 bits = 0;
  std::memcpy(&bits, &element, sizeof element);
  return bits;
}

template <class T>
Expected Holding(T element) {
  // A computed NaN leaves bits at 0, which MatchesBits ignores once anyNaN is set.
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isnan(element)) return {0, true};
  }
  return {BitsOf(element)};
}

// ---- The reference. Every step is written out in its own order, with the constants the engines name.

constexpr f64 kBias = 1e-7;  // Added before a coordinate is truncated, so that a hair below an integer counts as it.
constexpr f64 kSmallestNormalFloat = 1.1754943508222875e-38;

i32 Truncate(f64 value) { return static_cast<i32>(value); }

// The point helpers' store: integers saturate, then round half up (16s: half away from zero); floats are rounded,
// and with `flush` a 32f magnitude below the smallest normal float becomes +0.
template <class T>
T HelperStore(f64 v, bool flush) {
  if constexpr (std::is_integral_v<T>) {
    // Saturating first keeps the later conversion in range: for 8u, 300 returns 255 here and -0.3
    // returns 0 on the next test.
    if (v > std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
    if (v < std::numeric_limits<T>::min()) return std::numeric_limits<T>::min();
    // For 16s, 2.5 becomes 3.0 and gives 3, while -2.5 becomes -3.0 and gives -3.
    return static_cast<T>(Truncate(std::is_signed_v<T> && v <= 0 ? v - 0.5 : v + 0.5));
  } else if constexpr (std::is_same_v<T, f32>) {
    // The magnitude is tested in f64, before narrowing, so a value just below the limit is flushed
    // even if the cast would round it up to the limit. A negative zero also becomes +0 here;
    // without flush it keeps its sign.
    return flush && std::abs(v) < kSmallestNormalFloat ? 0.0F : static_cast<f32>(v);
  } else {
    return v;
  }
}

// The bilinear store: integers truncated toward zero, without saturation.
template <class T>
T TruncatingStore(f64 v) {
  if constexpr (std::is_integral_v<T>) {
    // The value passes through i32 and then wraps into T, so the caller must keep it in range.
    // Bilinear does for 8u: samples of 255 give 255.5, which is cut to 255.
    return static_cast<T>(Truncate(v));
  } else {
    return static_cast<T>(v);
  }
}

f64 Sinc(f64 v) {
  // The zero test avoids 0/0. At other whole v the rounded pi leaves a tiny remainder, about
  // 3.9e-17 at v = 1, so those weights are not exactly zero.
  const f64 u = 3.141592653589793 * v;
  return u == 0 ? 1 : std::sin(u) / u;
}

// The taps of one axis of a window: image indices, already inside the image, and their weights.
template <size_t kTaps>
struct Axis {
  // Indices may repeat: the Catmull-Rom and Lanczos axes point several taps at an edge sample,
  // whereas LagrangeAxis shifts its whole window inward.
  std::array<i32, kTaps> index;
  std::array<f64, kTaps> weight;
};

// The window stays on four whole image columns, and its fraction runs from its second tap.
Axis<4> LagrangeAxis(ElementTypeCode type, f64 s, i32 extent) {
  const i32 base = Truncate(s + kBias);
  // The extent must be at least 4 or an index leaves the image. With extent 10, s = 5.25 gives
  // first = 4 and t = 0.25; near the ends t leaves 0 to 1, as s = 8.25 gives first = 6 and t =
  // 1.25, and s = 0.25 gives first = 0 and t = -0.75.
  const i32 first = base >= extent - 2 ? extent - 4 : (base >= 1 ? base - 1 : 0);
  return {{first, first + 1, first + 2, first + 3}, LagrangeReference(AsCoordinate(type, (s - 1) - first))};
}

i32 Clamped(i32 index, i32 extent) { return std::clamp(index, 0, extent - 1); }

Axis<4> CatmullRomAxis(ElementTypeCode type, f64 s, i32 extent) {
  // The bias picks the base only; the fraction comes from the unbiased s. So s = 2.99999995 gives
  // base 3 and a fraction of about -5e-8.
  const i32 base = Truncate(s + kBias);
  const std::array taps = {Clamped(base - 1, extent), Clamped(base, extent), Clamped(base + 1, extent),
                           Clamped(base + 2, extent)};
  return {taps, CatmullRomReference(AsCoordinate(type, s - base))};
}

Axis<6> LanczosAxis(ElementTypeCode type, f64 s, i32 extent, bool vertical) {
  const i32 base = Truncate(s + kBias);
  Axis<6> axis;
  for (i32 k = 0; k < 6; ++k) axis.index[k] = Clamped(base - 2 + k, extent);
  // The distances run from tap to position, upward from the first: s = 5.25 has base 5 and
  // distances -2.25 to 2.75. Only the vertical axis of types other than 64f rounds the third to
  // f32, so the two axes can differ in their last bits at the same fraction.
  axis.weight = LanczosReference(AsCoordinate(type, (base - 2.0) - s), vertical && type != Type64f);
  return axis;
}

// Each row of the window in tap order, then the column of row sums, in tap order too.
template <size_t kTaps>
f64 WindowSum(const TestImage& image, i32 channel, const Axis<kTaps>& columns, const Axis<kTaps>& rows) {
  const auto rowSum = [&](size_t j) {
    // Seeding with the first product instead of 0 keeps a sum of negative zeros negative, since 0
    // + -0 is +0 and MatchesBits tells them apart.
    f64 sum = columns.weight[0] * image.At(columns.index[0], rows.index[j], channel);
    for (size_t k = 1; k < kTaps; ++k) sum += columns.weight[k] * image.At(columns.index[k], rows.index[j], channel);
    return sum;
  };
  f64 sum = rows.weight[0] * rowSum(0);
  for (size_t j = 1; j < kTaps; ++j) sum += rows.weight[j] * rowSum(j);
  return sum;
}

// The pair of samples and the fraction along one axis; on the last sample the pair moves one step inward.
struct Pair {
  i32 first;
  f64 fraction;
};

Pair BilinearPair(f64 s, i32 extent, bool snaps) {
  const i32 base = Truncate(s + kBias);
  // With extent 10, s = 9 gives samples 8 and 9 and fraction 1, so the second sample is never read
  // outside the image. The extent must be at least 2.
  if (base >= extent - 1) return {extent - 2, 1.0};
  const f64 fraction = s - base;
  // Snapping also catches the slightly negative fractions that the bias can leave.
  return {base, snaps && fraction < kBias ? 0.0 : fraction};
}

template <class T>
T Bilinear(const TestImage& image, f64 x, f64 y, i32 channel, bool snaps) {
  const Pair column = BilinearPair(x, image.size.width, snaps), row = BilinearPair(y, image.size.height, snaps);
  const auto s = [&](i32 dx, i32 dy) { return image.At(column.first + dx, row.first + dy, channel); };
  // All four samples enter the arithmetic even at fraction 0, so an infinite neighbour still
  // yields a NaN through infinity times 0.
  const f64 a = s(0, 0) + (s(1, 0) - s(0, 0)) * column.fraction;
  const f64 b = s(0, 1) + (s(1, 1) - s(0, 1)) * column.fraction;
  // Only 8u rounds, and its bias joins the upper row before the vertical step.
  const f64 v = std::is_same_v<T, u8> ? (0.5 + a) + (b - a) * row.fraction : a + (b - a) * row.fraction;
  // With a = 10, b = 13 and a row fraction of 0.5, 8u computes 10.5 + 1.5 and stores 12, while 16u
  // computes 11.5 and stores 11.
  return TruncatingStore<T>(v);
}

// A copy keeps every bit, except that the warp copies a double through arithmetic: a NaN then arrives quiet, and like
// any NaN that arithmetic makes its sign and payload are free.
Expected Copied(const TestImage& image, f64 x, f64 y, i32 channel, Engine engine) {
  // Halves round up, so x = 2.5 reads column 3. Nothing is clamped, so the rounded point must lie
  // inside the image.
  const u64 bits = image.Bits(Truncate(x + 0.5), Truncate(y + 0.5), channel);
  const bool computed = engine == Engine::kWarp && image.type == Type64f && std::isnan(ValueOf(Type64f, bits));
  return {bits, computed};
}

// Whether `bits` are a quiet NaN of `type`: its highest fraction bit set.
bool IsQuietNaN(ElementTypeCode type, u64 bits) {
  // Each mask covers the whole exponent and the top fraction bit. An infinity lacks that fraction
  // bit, and sign and payload are ignored.
  constexpr u64 kQuiet32 = 0x7FC00000, kQuiet64 = 0x7FF8000000000000;
  if (type == Type32f) return (bits & kQuiet32) == kQuiet32;
  return type == Type64f && (bits & kQuiet64) == kQuiet64;
}

bool IsPlanar(ChannelLayoutCode layout) { return layout == P3 || layout == P4; }

}  // namespace

// The size of bytes_ is computed from type, layout, size and channels, so those members must stay
// declared before it. Interleaved layouts use one plane with all channels in a row; planar ones
// use a plane per channel.
TestImage::TestImage(ElementTypeCode elementType, ChannelLayoutCode pixelLayout, ImageSize extent, u64 seed,
                     Strides strides)
    : type(elementType),
      layout(pixelLayout),
      size(extent),
      channels(layout == C1 ? 1 : (layout == C3 || layout == P3 ? 3 : 4)),
      bytes_({size.width * ElementBytes(type) * (IsPlanar(layout) ? 1 : channels), size.height,
              IsPlanar(layout) ? channels : 1},
             strides) {
  Random random(seed);
  // SetOriginalBits writes into original_ by index, so the vector needs its full size before the
  // loop.
  original_.resize(static_cast<size_t>(size.width) * size.height * channels);
  for (i32 i = 0; i < size.width * size.height * channels; ++i) {
    const f64 value = WithType(type, [&]<class T>(T /*zero*/) -> f64 { return random.Element<T>(); });
    // The channel varies fastest, then x, then y: with width 4 and 3 channels, i = 17 is channel 2
    // of (1, 1). C3 and P3 therefore draw their elements in the same order.
    SetOriginalBits(i / channels % size.width, i / channels / size.width, i % channels,
                    ExpectedElement(type, value).bits);
  }
}

// The height is the count divided by the width, so 7 values at width 3 make 2 rows and the last is
// dropped. The random elements from the delegated constructor are all overwritten. ExpectedElement
// would not do here, because it discards the bits of a NaN.
TestImage::TestImage(ElementTypeCode elementType, i32 width, const std::vector<f64>& values)
    : TestImage(elementType, C1, {width, static_cast<i32>(values.size()) / width}) {
  for (i32 i = 0; i < width * size.height; ++i) {
    // A NaN keeps its bits, narrowed to a float where the elements are floats.
    const u64 bits = WithType(type, [&]<class T>(T /*zero*/) { return BitsOf(static_cast<T>(values[i])); });
    SetOriginalBits(i % width, i / width, 0, bits);
  }
}

// A planar image passes its array of plane pointers as the pixels, an interleaved one its first
// byte. The memory is writable even through a const image.
DestImage TestImage::Dest() const {
  return {IsPlanar(layout) ? static_cast<void*>(const_cast<u8**>(bytes_.Planes())) : bytes_.Origin(), bytes_.Step()};
}

u8* TestImage::Address(i32 x, i32 y, i32 channel) const {
  // In C3, channel 1 of x = 2 is element 7 of the row; in P3 it is element 2 of plane 1. The row
  // step counts bytes, and no bounds are checked.
  const i32 element = IsPlanar(layout) ? x : x * channels + channel;
  return bytes_.Planes()[IsPlanar(layout) ? channel : 0] + y * bytes_.Step() + element * ElementBytes(type);
}

f64 TestImage::At(i32 x, i32 y, i32 channel) const {
  return WithType(type, [&]<class T>(T /*zero*/) -> f64 { return Load<T>(Address(x, y, channel)); });
}

// The recorded original stays as it was, so Original and OriginalBits still report the earlier
// element. The value must fit the element type.
void TestImage::Set(i32 x, i32 y, i32 channel, f64 value) {
  WithType(type, [&]<class T>(T /*zero*/) { Store(Address(x, y, channel), static_cast<T>(value)); });
}

u64 TestImage::Bits(i32 x, i32 y, i32 channel) const {
  u64 bits = 0;
  std::memcpy(&bits, Address(x, y, channel), ElementBytes(type));
  return bits;
}

// Memory and record change together, which lets a test later check that an element was left alone.
void TestImage::SetOriginalBits(i32 x, i32 y, i32 channel, u64 bits) {
  std::memcpy(Address(x, y, channel), &bits, ElementBytes(type));
  original_[Index(x, y, channel)] = bits;
}

// Reads channel 0 only.
std::vector<f64> TestImage::Values() const {
  std::vector<f64> values;
  for (i32 i = 0; i < size.width * size.height; ++i) values.push_back(At(i % size.width, i / size.width));
  return values;
}

// An original NaN yields a range that nothing satisfies, so Matches fails on it; OriginalBits with
// MatchesBits handles that case.
Allowed TestImage::Original(i32 x, i32 y, i32 channel) const {
  const f64 value = ValueOf(type, original_[Index(x, y, channel)]);
  return {value, value};
}

testing::AssertionResult TestImage::Matches(const std::function<Allowed(i32, i32, i32)>& allowed) const {
  for (i32 i = 0; i < size.width * size.height * channels; ++i) {
    const i32 x = i / channels % size.width, y = i / channels / size.width, c = i % channels;
    const auto [low, high] = allowed(x, y, c);
    // The negated form makes a NaN fail, since every comparison with it is false. Testing for
    // below low or above high would let it pass.
    if (const f64 value = At(x, y, c); !(value >= low && value <= high)) {
      return testing::AssertionFailure() << "type " << type << ", layout " << layout << ": channel " << c << " of ("
                                         << x << ", " << y << ") is " << value << ", expected " << low << " to "
                                         << high;
    }
  }
  // Padding is examined only after all elements match, so an element failure hides a padding
  // failure.
  return bytes_.Intact() ? testing::AssertionSuccess() : testing::AssertionFailure() << "the padding was written";
}

testing::AssertionResult TestImage::MatchesBits(const std::function<Expected(i32, i32, i32)>& expected) const {
  for (i32 i = 0; i < size.width * size.height * channels; ++i) {
    const i32 x = i / channels % size.width, y = i / channels / size.width, c = i % channels;
    const Expected wanted = expected(x, y, c);
    const u64 bits = Bits(x, y, c);
    // Outside the NaN case the comparison is exact, so +0 and -0 differ. Alpha is visited as well,
    // so the callback must answer for it.
    if (wanted.anyNaN ? !IsQuietNaN(type, bits) : bits != wanted.bits) {
      auto failure = testing::AssertionFailure();
      failure << "type " << type << ", layout " << layout << ": channel " << c << " of (" << x << ", " << y << ") is "
              << Described(type, bits) << ", expected ";
      return wanted.anyNaN ? failure << "a quiet NaN" : failure << Described(type, wanted.bits);
    }
  }
  return bytes_.Intact() ? testing::AssertionSuccess() : testing::AssertionFailure() << "the padding was written";
}

f64 Truncated(ElementTypeCode type, f64 value) {
  // Integers are not limited to their type's range: 300.7 as 8u gives 300.
  return type == Type32f || type == Type64f ? AsCoordinate(type, value) : std::trunc(value);
}

f64 ValueOf(ElementTypeCode type, u64 bits) {
  return WithType(type, [bits]<class T>(T /*zero*/) -> f64 {
    T element;
    std::memcpy(&element, &bits, sizeof element);
    return element;
  });
}

// Patterns are zero-extended, the form SetOriginalBits takes, so -1 in 16s is listed as 0xFFFF.
std::vector<u64> SpecialBits(ElementTypeCode type) {
  switch (type) {
    case Type32f:
      return {0x7F800001, 0xFFA00000, 0x7FC00000, 0xFFC00001, 0x7FC00123, 0x7F800000,
              0xFF800000, 0x80000000, 0,          0x00000001, 0x807FFFFF, 0x7F7FFFFF};
    case Type64f:
      return {0x7FF0000000000001, 0xFFF4000000000000, 0x7FF8000000000000,
              0xFFF8000000000001, 0x7FF8000000000123, 0x7FF0000000000000,
              0xFFF0000000000000, 0x8000000000000000, 0,
              0x0000000000000001, 0x800FFFFFFFFFFFFF, 0x7FEFFFFFFFFFFFFF};
    case Type16s: return {0x8000, 0x7FFF, 0xFFFF, 0};
    case Type16u: return {0xFFFF, 0};
    default: return {0xFF, 0};
  }
}

void Redraw(TestImage& image, const std::function<std::optional<u64>()>& draw) {
  for (i32 i = 0; i < image.size.width * image.size.height * image.channels; ++i) {
    // The test is whether a value is present, not whether it is nonzero, so drawn bits of 0 still
    // replace the element. One call is made per element, even when nothing is replaced.
    if (const std::optional<u64> bits = draw()) {
      image.SetOriginalBits(i / image.channels % image.size.width, i / image.channels / image.size.width,
                            i % image.channels, *bits);
    }
  }
}

void AddSpecialValues(TestImage& image, Random& random, i32 oneIn) {
  const std::vector<u64> specials = SpecialBits(image.type);
  Redraw(image, [&]() -> std::optional<u64> {
    if (random.Int(0, oneIn - 1) > 0) return std::nullopt;
    return random.Pick(specials);
  });
}

Expected ExpectedElement(ElementTypeCode type, f64 value) {
  return WithType(type, [value]<class T>(T /*zero*/) { return Holding(static_cast<T>(value)); });
}

std::array<f64, 4> LagrangeReference(f64 t) {
  constexpr f64 kSixth = 0.16666666666666666, kThird = 0.3333333333333333;
  // The weights belong to nodes at -1, 0, 1 and 2. At t = 0.5 they are about -0.0625, 0.5625,
  // 0.5625 and -0.0625.
  const f64 square = t * t;
  const f64 cubeLessT = square * t - t;
  // The nested first weight leaves 2^-54 at t = 1 and 2^-53 at t = 2, where a node must select its tap alone.
  const f64 w0 = t == 1 || t == 2 ? 0 : ((t * -kSixth + 0.5) * t + -kThird) * t;
  return {w0, 0.5 * cubeLessT + (1 - square), t + ((t * -0.5 + 0.5) * t) * t, cubeLessT * kSixth};
}

std::array<f64, 4> CatmullRomReference(f64 t) {
  // At t = 0.25 the weights are -0.0703125, 0.8671875, 0.2265625 and -0.0234375, which sum to 1.
  const f64 square = t * t;
  const f64 cube = square * t;
  return {-0.5 * cube + square - 0.5 * t, 1.5 * cube - 2.5 * square + 1, -1.5 * cube + 2 * square + 0.5 * t,
          0.5 * cube - 0.5 * square};
}

std::array<f64, 6> LanczosReference(f64 first, bool thirdInF32) {
  std::array<f64, 6> weight;
  f64 sum = 0;
  for (size_t k = 0; k < 6; ++k) {
    const f64 t = first + static_cast<f64>(k);
    const f64 third = thirdInF32 ? static_cast<f32>(t / 3) : t / 3;
    // A position on a sample has first = -2, so its last tap lies at distance 3 and gets exactly
    // 0.
    weight[k] = -3 < t && t < 3 ? Sinc(t) * Sinc(third) : 0;
    sum += weight[k];
  }
  // The raw weights do not sum to exactly 1, so without this step a flat image would change its
  // level. Multiplying by a reciprocal could round differently from this division.
  for (f64& w : weight) w /= sum;
  return weight;
}

Expected Reference(const TestImage& image, i32 code, f64 x, f64 y, i32 channel, Engine engine) {
  // Nearest is handled before the typed path because Holding would turn a copied NaN into any
  // quiet NaN and lose its bits.
  if (code == InterNearest) return Copied(image, x, y, channel, engine);
  const i32 width = image.size.width, height = image.size.height;
  return WithType(image.type, [&]<class T>(T /*zero*/) {
    switch (code) {
      case InterLinear:
        return Holding(Bilinear<T>(image, x, y, channel, engine == Engine::kWarp && image.type == Type16u));
      case InterCubicLagrange: {
        const f64 v =
            WindowSum(image, channel, LagrangeAxis(image.type, x, width), LagrangeAxis(image.type, y, height));
        // Lagrange keeps subnormal 32f results, while the other two cubic-style windows flush
        // them: 1e-40 stays here and becomes +0 there.
        return Holding(HelperStore<T>(v, false));
      }
      case InterCubicCatmullRom: {
        const f64 v =
            WindowSum(image, channel, CatmullRomAxis(image.type, x, width), CatmullRomAxis(image.type, y, height));
        return Holding(HelperStore<T>(v, true));
      }
      // Any code without its own case is computed as Lanczos, so callers must pass a plain
      // interpolation code.
      default: {
        const f64 v = WindowSum(image, channel, LanczosAxis(image.type, x, width, false),
                                LanczosAxis(image.type, y, height, true));
        return Holding(HelperStore<T>(v, true));
      }
    }
  });
}

}  // namespace vesk::test
