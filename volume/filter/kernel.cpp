/*
 * Bounds the sums of a kernel's products over every possible voxel value, which tells from the
 * weights alone which arithmetic stays exact.
 */
#include "volume/filter/kernel.h"

#include <algorithm>
#include <limits>

#include "frame/checked.h"

namespace vesk {
namespace {

// The extremes of a sum of products, over all voxel values.
struct SumRange {
  i64 lowest = 0, highest = 0;

  void Add(i16 weight) {
    // A negative weight swaps the ends: -2 gives -65534 and 65536. As low is never above zero nor
    // high below it, the totals bound partial sums too.
    const auto [low, high] =
        std::minmax({weight * std::numeric_limits<i16>::min(), weight * std::numeric_limits<i16>::max()});
    lowest += low;
    highest += high;
  }
  bool Within(i64 low, i64 high) const { return lowest >= low && highest <= high; }
};

}  // namespace

KernelRange RangeOf(const FilterKernel& kernel) {
  constexpr i64 kFloatIntegers = i64{1} << std::numeric_limits<f32>::digits;
  KernelRange range;
  SumRange whole;
  for (ptrdiff_t n = 0; n < kernel.RowCount(); ++n) {
    const KernelRow weights = kernel.Row(n);
    SumRange row;
    for (i32 i = 0; i < weights.Width(); ++i) {
      // A weight that changes in this cast clears the flag, and the sums then describe the cut
      // weight.
      const auto weight = static_cast<i16>(weights[i]);
      range.weightsFit16Bits &= weight == weights[i];
      row.Add(weight);
      whole.Add(weight);
    }
    range.rowsFitFloat &= row.Within(-kFloatIntegers, kFloatIntegers);
  }
  range.sumFits32Bits = whole.Within(kInt32Min, kInt32Max);
  return range;
}

}  // namespace vesk
