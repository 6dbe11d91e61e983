// The four cubic kernels of the volume functions. Each is two polynomials in the distance d from the sample: Inner for
// d < 1 and Outer for 1 <= d < 2. Their bracketing is part of the result. V is a double or a vector of doubles.
#pragma once

#include "platform/types.h"

namespace vesk {

// The cubic through the samples at -1, 0, 1 and 2.
struct CubicLagrange {
  template <class V>
  static constexpr V Inner(V d) {
    return (0.5 * d * d - d - 0.5) * d + 1.0;
  }
  template <class V>
  static constexpr V Outer(V d) {
    return (-1.0 / 6 * d * d + d - 11.0 / 6) * d + 1.0;
  }
};

// The other three belong to the two-parameter family of Mitchell and Netravali, "Reconstruction Filters in Computer
// Graphics" (1988). B = 1, C = 0:
struct CubicBSpline {
  template <class V>
  static constexpr V Inner(V d) {
    return (0.5 * d * d - d) * d + 2.0 / 3;
  }
  template <class V>
  static constexpr V Outer(V d) {
    return (4.0 / 3 - d - d) + (-1.0 / 6 * d * d + d) * d;
  }
};

// B = 0, C = 0.5.
struct CubicCatmullRom {
  template <class V>
  static constexpr V Inner(V d) {
    return (1.5 * d - 2.5) * d * d + 1.0;
  }
  template <class V>
  static constexpr V Outer(V d) {
    return ((-0.5 * d + 2.5) * d - 4.0) * d + 2.0;
  }
};

// B = 0.5, C = 0.3.
struct CubicB05C03 {
  template <class V>
  static constexpr V Inner(V d) {
    return (0.95 * d - 1.7) * d * d + 5.0 / 6;
  }
  template <class V>
  static constexpr V Outer(V d) {
    return ((-23.0 / 60 * d + 2.0) * d - 3.4) * d + 28.0 / 15;
  }
};

// The weight of a sample at distance d >= 0.
template <class Kernel>
constexpr f64 CubicWeight(f64 d) {
  if (d < 1) return Kernel::Inner(d);
  return d < 2 ? Kernel::Outer(d) : 0.0;
}

}  // namespace vesk
