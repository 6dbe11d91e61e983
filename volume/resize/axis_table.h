// The taps and weights of every column, or of every row, of the region.
#pragma once

#include <array>

#include "volume/resize/mapping.h"
#include "volume/resize/work_buffer.h"

namespace vesk {

template <size_t kTaps, class Weight>
struct AxisTable {
  // A blend of two taps takes one weight.
  static constexpr size_t kWeights = kTaps == kLinearTaps ? 1 : kTaps;

  // weigh(fraction) gives a position's weights.
  template <class Weigh>
  AxisTable(const AxisMapping& axis, WorkBuffer& buffer, Weigh weigh) : count(axis.count), srcSize(axis.srcSize) {
    index = buffer.Take<i32>(count);
    for (Weight*& table : weights) table = buffer.Take<Weight>(count);
    for (i32 position = 0; position < count; ++position) {
      const AxisLocation location = axis.Locate(position, kTaps);
      const std::array<Weight, kWeights> w = {weigh(location.fraction)};
      index[position] = location.index;
      for (size_t k = 0; k < kWeights; ++k) weights[k][position] = w[k];
      if (location.index < kTapsBefore<kTaps>) inner.begin = inner.end = position + 1;
      if (IsInner<kTaps>(location.index, srcSize)) inner.end = position + 1;
    }
  }

  std::array<i32, kTaps> Taps(i32 position) const { return TapsAround<kTaps>(index[position], srcSize); }

  AxisSpan All() const { return {0, count}; }
  // The positions whose taps reach beyond the low face, and those that reach beyond the high face only.
  std::array<AxisSpan, 2> Borders() const { return {AxisSpan{0, inner.begin}, AxisSpan{inner.end, count}}; }

  template <class Visit>
  void ForEachBorderPosition(Visit visit) const {
    for (i32 position = 0; position < inner.begin; ++position) visit(position);
    for (i32 position = inner.end; position < count; ++position) visit(position);
  }

  i32 count, srcSize;
  AxisSpan inner = {0, 0};
  i32* index;
  // One array for each tap, so that neighbouring columns load as a vector.
  std::array<Weight*, kWeights> weights;
};

}  // namespace vesk
