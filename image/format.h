// The element types and pixel layouts of the image engines. Their codes fix the row order of the kernel tables.
#pragma once

#include <tuple>
#include <type_traits>

#include "platform/types.h"

namespace vesk {

enum ElementTypeCode : i32 { Type8u, Type32f, Type16u, Type64f, Type16s };

template <ElementTypeCode kCode>
using ElementOf = std::tuple_element_t<kCode, std::tuple<u8, f32, u16, f64, i16>>;

template <class T, i32 kCandidate = 0>
constexpr ElementTypeCode TypeCodeOf() {
  if constexpr (std::is_same_v<T, ElementOf<ElementTypeCode{kCandidate}>>) {
    return ElementTypeCode{kCandidate};
  } else {
    return TypeCodeOf<T, kCandidate + 1>();
  }
}

// The precision of the maps, fractions and edge weights that go with elements of type T.
template <class T>
using Coordinate = std::conditional_t<std::is_same_v<T, f64>, f64, f32>;

// Cn is n interleaved channels and Pn is n planes. AC4 is C4 with an alpha channel, which the kernels leave alone.
enum ChannelLayoutCode : i32 { C1, C3, AC4, P3, C4, P4 };

constexpr i32 kLayoutCount = P4 + 1;
constexpr i32 kMaxChannels = 4;

struct PixelLayout {
  i32 stride;    // Elements from a pixel to the next.
  i32 channels;  // Those that a kernel computes.
  bool planar;
};

constexpr PixelLayout kPixelLayouts[kLayoutCount] = {
    {1, 1, false},  // C1
    {3, 3, false},  // C3
    {4, 3, false},  // AC4
    {1, 3, true},   // P3
    {4, 4, false},  // C4
    {1, 4, true},   // P4
};

}  // namespace vesk
