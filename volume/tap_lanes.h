// How adjacent voxels become lanes of doubles.
#pragma once

#include <array>
#include <type_traits>

#include "frame/taps.h"
#include "platform/lanes.h"

namespace vesk {

// The vector whose lanes are voxels of type T.
template <class T>
using VoxelLanes = std::conditional_t<sizeof(T) == 1, U8x16, std::conditional_t<sizeof(T) == 2, U16x8, F32x4>>;

// The first eight lanes, 16 bits each.
inline U16x8 ToWords(U8x16 lanes) { return std::bit_cast<U16x8>(InterleaveLow(lanes, U8x16{})); }
inline U16x8 ToWords(U16x8 lanes) { return lanes; }

// a[0], b[0], a[1], b[1] and a[2], b[2], a[3], b[3], in lanes of 32 bits.
inline std::array<F32x4, 2> InterleaveTo32Bits(F32x4 a, F32x4 b) { return {InterleaveLow(a, b), InterleaveHigh(a, b)}; }

template <class Integers>
std::array<I32x4, 2> InterleaveTo32Bits(Integers a, Integers b) {
  const U16x8 words = ToWords(InterleaveLow(a, b));
  return {std::bit_cast<I32x4>(InterleaveLow(words, U16x8{})), std::bit_cast<I32x4>(InterleaveHigh(words, U16x8{}))};
}

// Two or four adjacent voxels from each of two addresses: a[k] and b[k] are the lanes of tap k.
template <size_t kTaps, class T>
std::array<F64x2, kTaps> LoadAdjacentTaps(const T* a, const T* b) {
  const auto load = [](const T* from) { return LoadLow<VoxelLanes<T>, kTaps * sizeof(T)>(from); };
  const auto [low, high] = InterleaveTo32Bits(load(a), load(b));
  if constexpr (kTaps == kLinearTaps) {
    return {WidenLow(low), WidenHigh(low)};
  } else {
    return {WidenLow(low), WidenHigh(low), WidenLow(high), WidenHigh(high)};
  }
}

}  // namespace vesk
