// How a sum becomes a voxel's value: a whole number within 16 bits. V is a double or a vector of doubles.
#pragma once

#include <limits>

#include "platform/lanes.h"

namespace vesk {

template <class V>
V ClampToI16(V v) {
  const V lowest = V{} + std::numeric_limits<i16>::min(), highest = V{} + std::numeric_limits<i16>::max();
  v = v > lowest ? v : lowest;
  return v < highest ? v : highest;
}

// The addition leaves no room for fraction bits.
template <class V>
V RoundHalfEven(V v) {
  constexpr f64 kShifter = 0x1.8p52;
  return v + kShifter - kShifter;
}

// For the general path. Division by a power of two is exact unless the sum is above 2^53, and then it saturates anyway.
struct DivideAndRound {
  f64 divisor;

  template <class V>
  V operator()(V sum) const {
    return RoundHalfEven(ClampToI16(sum / divisor));
  }
};

// For the fast path. The product of two floats is exact in a double, but ties are judged by its value as a float: one
// that lies just beyond a tie goes to the even neighbour too, while one just short of a tie is rounded toward zero.
struct ScaleAndRound {
  explicit ScaleAndRound(i32 divisor) : scale(RoundToFloat(1.0 / divisor)) {}

  template <class V>
  V operator()(V sum) const {
    const V product = ClampToI16(sum * scale);
    const V asDouble = RoundHalfEven(product), asFloat = RoundHalfEven(RoundToFloat(product));
    return asDouble * asDouble < asFloat * asFloat ? asDouble : asFloat;
  }

  f64 scale;
};

}  // namespace vesk
