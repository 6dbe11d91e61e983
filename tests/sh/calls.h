// The eight functions that take directions, behind one argument list. The tests and the fuzz target share it.
#pragma once

#include <array>

#include "platform/types.h"
#include "vesk/vesk.h"

namespace vesk::test {

// kInvP3 has to stay last: statuses_test.cpp walks the values from 0 up to it, so a function added
// after it would miss the null pointer checks there.
enum class Function { kBand, kAll, kFwdC1, kFwdC3, kFwdP3, kInvC1, kInvC3, kInvP3 };

constexpr Function kTransforms[] = {Function::kFwdC1, Function::kFwdC3, Function::kFwdP3,
                                    Function::kInvC1, Function::kInvC3, Function::kInvP3};

constexpr bool IsForward(Function f) { return f == Function::kFwdC1 || f == Function::kFwdC3 || f == Function::kFwdP3; }
constexpr bool IsInterleaved(Function f) { return f == Function::kFwdC3 || f == Function::kInvC3; }
constexpr int SampleArrays(Function f) { return f == Function::kFwdP3 || f == Function::kInvP3 ? 3 : 1; }

// The interleaved forms keep three channels in one sample array but one coefficient array per
// channel: kFwdC3 has 1 and 3, kFwdC1 has 1 and 1, kFwdP3 has 3 and 3.
constexpr int CoefficientArrays(Function f) {
  if (f == Function::kBand || f == Function::kAll) return 0;
  return IsInterleaved(f) ? 3 : SampleArrays(f);
}

// Owns no memory and checks nothing: the fields go to the chosen function as they are, so a test
// can pass a null pointer, a negative count or a band out of range.
struct Call {
  VeskStatus operator()(Function function) const {
    const auto [x, y, z] = directions;
    switch (function) {
      case Function::kBand: return veskSHBand_32f(x, y, z, count, samples[0], band);
      case Function::kAll: return veskSH_32f(x, y, z, count, samples[0], band, state);
      case Function::kFwdC1: return veskSHTFwd_32f_C1I(x, y, z, samples[0], count, coefficients[0], band, state);
      case Function::kFwdC3: return veskSHTFwd_32f_C3P3I(x, y, z, samples[0], count, coefficients.data(), band, state);
      case Function::kFwdP3:
        return veskSHTFwd_32f_P3I(x, y, z, samples.data(), count, coefficients.data(), band, state);
      case Function::kInvC1: return veskSHTInv_32f_C1(coefficients[0], band, x, y, z, samples[0], count, state);
      case Function::kInvC3: return veskSHTInv_32f_P3C3(coefficients.data(), band, x, y, z, samples[0], count, state);
      // Stands for kInvP3, and would also catch a new enumerator that has no case.
      default: return veskSHTInv_32f_P3(coefficients.data(), band, x, y, z, samples.data(), count, state);
    }
  }

  // The two evaluators write their values to samples[0].
  std::array<f32*, 3> directions, samples, coefficients;
  i32 count;
  u32 band;
  // Not passed on for kBand, so it may be null there.
  const SHState_32f* state;
};

}  // namespace vesk::test
