// The cubic kernels as the interface states them: each of the two pieces in its nested form, with the nearest doubles
// to its fractions. The bracketing fixes the roundings, which results to the bit depend on.
#pragma once

#include "platform/types.h"
#include "vesk/vesk.h"

namespace vesk::test {

// The weight of a tap at a distance d >= 0 from the sample, for the cubic codes.
inline f64 CubicKernel(i32 code, f64 d) {
  constexpr f64 c6 = -0.16666666666666666, c11 = 1.8333333333333333, c23 = 0.6666666666666666, c43 = 1.3333333333333333,
                c56 = 0.8333333333333334, c2360 = -0.38333333333333336, c2815 = 1.8666666666666667;
  if (d >= 2) return 0;
  const bool inner = d < 1;
  switch (code) {
    case InterCubicLagrange: return inner ? ((0.5 * d) * d - d - 0.5) * d + 1 : ((c6 * d) * d + d - c11) * d + 1;
    case InterCubicBSpline: return inner ? ((0.5 * d) * d - d) * d + c23 : ((c43 - d) - d) + ((c6 * d) * d + d) * d;
    case InterCubicCatmullRom: return inner ? ((1.5 * d - 2.5) * d) * d + 1 : ((-0.5 * d + 2.5) * d - 4) * d + 2;
    default: return inner ? ((0.95 * d - 1.7) * d) * d + c56 : ((c2360 * d + 2) * d - 3.4) * d + c2815;
  }
}

}  // namespace vesk::test
