// A pass writes its formula once, in terms of a cursor `at` that reads rows and tables at the current column. The loops
// here run it on vectors of neighbouring columns, or on single columns where a span is too short for that. The passes
// are flattened: a formula that was handed on through memory would stall the start of every row.
#pragma once

#include <array>
#include <type_traits>

#include "frame/addressing.h"
#include "platform/lanes.h"
#include "volume/element.h"
#include "volume/resize/mapping.h"
#include "volume/tap_lanes.h"

namespace vesk {

// One column, as an f64 or an i32.
template <class Value>
struct Column {
  ptrdiff_t i;

  template <class Sample>
  Value operator()(const Sample* row) const {
    return Load<Sample>(row + i);
  }

  // The column's taps in a source row. They must all be inner ones.
  template <size_t kTaps, class T>
  std::array<Value, kTaps> Taps(const T* row, const i32* index) const {
    std::array<Value, kTaps> taps;
    for (i32 k = 0; k < i32{kTaps}; ++k) taps[k] = Load<T>(row + (index[i] - kTapsBefore<kTaps> + k));
    return taps;
  }
};

// Two columns, as doubles.
struct ColumnPair {
  ptrdiff_t i;

  F64x2 operator()(const f64* row) const { return Load<F64x2>(row + i); }
  F64x2 operator()(const f32* row) const { return WidenLow(LoadLow<F32x4, 8>(row + i)); }

  template <size_t kTaps, class T>
  std::array<F64x2, kTaps> Taps(const T* row, const i32* index) const {
    const auto first = [&](ptrdiff_t column) { return row + (ptrdiff_t{index[column]} - kTapsBefore<kTaps>); };
    return LoadAdjacentTaps<kTaps>(first(i), first(i + 1));
  }
};

// Eight columns, as 16-bit integers.
struct ColumnOctet {
  ptrdiff_t i;

  I16x8 operator()(const i16* row) const { return Load<I16x8>(row + i); }

  template <size_t kTaps>
  std::array<I16x8, kTaps> Taps(const u8* row, const i32* index) const {
    static_assert(kTaps == kLinearTaps);
    U16x8 pairs = {};
    for (int lane = 0; lane < 8; ++lane) pairs[lane] = Load<u16>(row + index[i + lane]);
    return {std::bit_cast<I16x8>(pairs & 0xFF), std::bit_cast<I16x8>(pairs >> 8)};
  }
};

// Doubles become elements; integers are in range already.
template <class Out>
void StoreColumn(Out* to, f64 value) {
  Store(to, ToElement<Out>(value));
}

template <class Out>
void StoreColumn(Out* to, i32 value) {
  Store(to, static_cast<Out>(value));
}

// Calls block(i) for runs of kBlock columns, the last of which may overlap the one before; or single(i) for each column
// of a span that is shorter.
template <i32 kBlock, class Block, class Single>
void ForEachBlock(AxisSpan span, Block block, Single single) {
  if (span.Size() < kBlock) {
    for (ptrdiff_t i = span.begin; i < span.end; ++i) single(i);
    return;
  }
  const ptrdiff_t last = span.end - kBlock;
  for (ptrdiff_t i = span.begin; i < last; i += kBlock) block(i);
  block(last);
}

// out[i] = formula(at) for the columns of `span`. The formula gives doubles, which are stored as elements of type Out.
template <class Out, class Formula>
void ComputeFloating(Out* out, AxisSpan span, Formula formula) {
  const auto block = [=](ptrdiff_t i) {
    const std::array values = {formula(ColumnPair{i}), formula(ColumnPair{i + 2}), formula(ColumnPair{i + 4}),
                               formula(ColumnPair{i + 6})};
    if constexpr (std::is_same_v<Out, f64>) {
      for (size_t k = 0; k < values.size(); ++k) Store(out + i + 2 * k, values[k]);
    } else {
      StoreElements(out + i, values);
    }
  };
  ForEachBlock<8>(span, block, [=](ptrdiff_t i) { StoreColumn(out + i, formula(Column<f64>{i})); });
}

// The same for a formula that gives integers, which must fit Out: i16 or u8.
template <class Out, class Formula>
void ComputeFixed(Out* out, AxisSpan span, Formula formula) {
  const auto block = [=](ptrdiff_t i) {
    const I16x8 low = formula(ColumnOctet{i}), high = formula(ColumnOctet{i + 8});
    if constexpr (std::is_same_v<Out, u8>) {
      Store(out + i, SaturateToU8(low, high));
    } else {
      Store(out + i, low);
      Store(out + i + 8, high);
    }
  };
  ForEachBlock<16>(span, block, [=](ptrdiff_t i) { StoreColumn(out + i, formula(Column<i32>{i})); });
}

}  // namespace vesk
