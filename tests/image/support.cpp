#include "tests/image/support.h"

#include <cmath>
#include <numbers>

namespace vesk::test {
namespace {

// Calls visit with a zero of the element type.
template <class Visit>
auto WithType(ElementTypeCode type, Visit visit) {
  switch (type) {
    case Type8u: return visit(u8{});
    case Type32f: return visit(f32{});
    case Type16u: return visit(u16{});
    case Type64f: return visit(f64{});
    default: return visit(i16{});
  }
}

i32 ElementBytes(ElementTypeCode type) {
  return WithType(type, [](auto zero) { return i32{sizeof zero}; });
}

bool IsPlanar(ChannelLayoutCode layout) { return layout == P3 || layout == P4; }

struct Tap {
  i32 index;
  f64 weight;
};

std::vector<Tap> LagrangeTaps(i32 first, f64 t) {
  return {{first, -t * (t - 1) * (t - 2) / 6},
          {first + 1, (t + 1) * (t - 1) * (t - 2) / 2},
          {first + 2, -(t + 1) * t * (t - 2) / 2},
          {first + 3, (t + 1) * t * (t - 1) / 6}};
}

std::vector<Tap> CatmullRomTaps(i32 base, f64 t) {
  std::vector<Tap> taps;
  for (i32 k = -1; k <= 2; ++k) {
    const f64 d = std::abs(k - t);
    taps.push_back({base + k, k == 0 || k == 1 ? 1 + d * d * (1.5 * d - 2.5) : -0.5 * (d - 1) * (d - 2) * (d - 2)});
  }
  return taps;
}

std::vector<Tap> LanczosTaps(i32 first, f64 offset, ElementTypeCode precisionOfThird) {
  const auto sinc = [](f64 v) { return v == 0 ? 1 : std::sin(std::numbers::pi * v) / (std::numbers::pi * v); };
  std::vector<Tap> taps;
  f64 sum = 0;
  for (i32 k = 0; k < 6; ++k) {
    const f64 d = offset + k;
    taps.push_back({first + k, std::abs(d) < 3 ? sinc(d) * sinc(AsCoordinate(precisionOfThird, d / 3)) : 0});
    sum += taps.back().weight;
  }
  for (Tap& tap : taps) tap.weight /= sum;
  return taps;
}

// Indices may lie outside the image.
std::vector<Tap> AxisTaps(ElementTypeCode type, i32 code, f64 s, i32 extent, bool vertical) {
  const i32 base = static_cast<i32>(s + 1e-7);
  const i32 inward = std::clamp(base - 1, 0, std::max(extent - 4, 0));
  switch (code) {
    case InterNearest: return {{static_cast<i32>(std::floor(s + 0.5)), 1}};
    case InterLinear: return {{base, 1 - (s - base)}, {base + 1, s - base}};
    case InterCubicLagrange: return LagrangeTaps(inward, AsCoordinate(type, s - 1 - inward));
    case InterCubicCatmullRom: return CatmullRomTaps(base, AsCoordinate(type, s - base));
    default: return LanczosTaps(base - 2, AsCoordinate(type, base - 2 - s), vertical ? type : Type64f);
  }
}

f64 Stored(ElementTypeCode type, i32 code, f64 value) {
  if (type == Type32f || type == Type64f || (code == InterLinear && type != Type8u)) return Truncated(type, value);
  return WithType(type, [value]<class T>(T /*zero*/) {
    return std::clamp<f64>(std::round(value), std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max());
  });
}

}  // namespace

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
  for (i32 i = 0; i < size.width * size.height * channels; ++i) {
    original_.push_back(WithType(type, [&]<class T>(T /*zero*/) -> f64 { return random.Element<T>(); }));
    Set(i / channels % size.width, i / channels / size.width, i % channels, original_.back());
  }
}

TestImage::TestImage(ElementTypeCode elementType, i32 width, const std::vector<f64>& values)
    : TestImage(elementType, C1, {width, static_cast<i32>(values.size()) / width}) {
  original_ = values;
  for (i32 i = 0; i < width * size.height; ++i) Set(i % width, i / width, 0, values[i]);
}

DestImage TestImage::Dest() const {
  return {IsPlanar(layout) ? static_cast<void*>(const_cast<u8**>(bytes_.Planes())) : bytes_.Origin(), bytes_.Step()};
}

u8* TestImage::Address(i32 x, i32 y, i32 channel) const {
  const i32 element = IsPlanar(layout) ? x : x * channels + channel;
  return bytes_.Planes()[IsPlanar(layout) ? channel : 0] + y * bytes_.Step() + element * ElementBytes(type);
}

f64 TestImage::At(i32 x, i32 y, i32 channel) const {
  return WithType(type, [&]<class T>(T /*zero*/) -> f64 { return Load<T>(Address(x, y, channel)); });
}

void TestImage::Set(i32 x, i32 y, i32 channel, f64 value) {
  WithType(type, [&]<class T>(T /*zero*/) { Store(Address(x, y, channel), static_cast<T>(value)); });
}

std::vector<f64> TestImage::Values() const {
  std::vector<f64> values;
  for (i32 i = 0; i < size.width * size.height; ++i) values.push_back(At(i % size.width, i / size.width));
  return values;
}

Allowed TestImage::Original(i32 x, i32 y, i32 channel) const {
  const f64 value = original_[(y * size.width + x) * channels + channel];
  return {value, value};
}

testing::AssertionResult TestImage::Matches(const std::function<Allowed(i32, i32, i32)>& allowed) const {
  for (i32 i = 0; i < size.width * size.height * channels; ++i) {
    const i32 x = i / channels % size.width, y = i / channels / size.width, c = i % channels;
    const auto [low, high] = allowed(x, y, c);
    if (const f64 value = At(x, y, c); !(value >= low && value <= high)) {
      return testing::AssertionFailure() << "type " << type << ", layout " << layout << ": channel " << c << " of ("
                                         << x << ", " << y << ") is " << value << ", expected " << low << " to "
                                         << high;
    }
  }
  return bytes_.Intact() ? testing::AssertionSuccess() : testing::AssertionFailure() << "the padding was written";
}

f64 Truncated(ElementTypeCode type, f64 value) {
  return type == Type32f || type == Type64f ? AsCoordinate(type, value) : std::trunc(value);
}

Allowed Interpolated(const TestImage& image, i32 code, f64 x, f64 y, i32 channel) {
  const auto [width, height] = image.size;
  const std::vector<Tap> columns = AxisTaps(image.type, code, x, width, false);
  f64 sum = 0;
  for (const Tap row : AxisTaps(image.type, code, y, height, true)) {
    for (const Tap column : columns) {
      sum += row.weight * column.weight *
             image.At(std::clamp(column.index, 0, width - 1), std::clamp(row.index, 0, height - 1), channel);
    }
  }
  const f64 noise = code == InterNearest ? 0 : 1e-9;
  return {Stored(image.type, code, sum - noise), Stored(image.type, code, sum + noise)};
}

}  // namespace vesk::test
