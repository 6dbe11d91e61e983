// The filter's kernel, reflected: its rows, and the weights of a row, count in the order that the source is walked.
#pragma once

#include <array>
#include <bit>

#include "platform/lanes.h"
#include "vesk/vesk.h"

namespace vesk {

class KernelRow {
 public:
  KernelRow(const i32* end, i32 width) : end_(end), width_(width) {}

  i32 Width() const { return width_; }
  i32 operator[](ptrdiff_t i) const { return end_[-1 - i]; }

  // The other three are for weights that fit 16 bits. Weights i and i + 1, in every pair of lanes:
  I16x8 Pair(ptrdiff_t i) const {
    const auto halves = LoadLow<I16x8, 2 * sizeof(i32)>(end_ - 2 - i);
    return Repeat(std::bit_cast<U32x4>(__builtin_shufflevector(halves, halves, 2, 0, 2, 0, 4, 5, 6, 7)));
  }
  // The last weight, in the even or in the odd lanes. The others are zero.
  I16x8 LastInEven() const { return Repeat(Last() & 0xFFFF); }
  I16x8 LastInOdd() const { return Repeat(Last() << 16); }

 private:
  static I16x8 Repeat(U32x4 v) { return std::bit_cast<I16x8>(__builtin_shufflevector(v, v, 0, 0, 0, 0)); }
  U32x4 Last() const { return LoadLow<U32x4, sizeof(i32)>(end_ - width_); }

  const i32* end_;
  i32 width_;
};

// A row's vectors, made once: the fast path's rows are too short to hide their making.
template <i32 kWidth>
class PreparedRow {
 public:
  PreparedRow() = default;
  explicit PreparedRow(KernelRow row) : lastInEven_(row.LastInEven()), lastInOdd_(row.LastInOdd()) {
    for (size_t n = 0; n < pairs_.size(); ++n) pairs_[n] = row.Pair(static_cast<ptrdiff_t>(2 * n));
  }

  static constexpr i32 Width() { return kWidth; }
  I16x8 Pair(ptrdiff_t i) const { return pairs_[i / 2]; }
  I16x8 LastInEven() const { return lastInEven_; }
  I16x8 LastInOdd() const { return lastInOdd_; }

 private:
  std::array<I16x8, kWidth / 2> pairs_;
  I16x8 lastInEven_, lastInOdd_;
};

struct FilterKernel {
  const i32* weights;
  VeskVolume extent;
  i32 divisor;

  ptrdiff_t RowCount() const { return ptrdiff_t{extent.height} * extent.depth; }
  KernelRow Row(ptrdiff_t n) const { return {weights + (RowCount() - n) * extent.width, extent.width}; }

  // These kernels add their rows up in floats; the others sum exactly.
  bool TakesFastPath() const {
    return (extent.width == 3 || extent.width == 5) && extent.height == extent.width && extent.depth == extent.width;
  }
};

// What holds whatever the voxels are. The last two are only known where the first holds.
struct KernelRange {
  bool weightsFit16Bits = true;
  bool rowsFitFloat = true;  // A float holds the sum of any one row exactly.
  bool sumFits32Bits = true;
};

KernelRange RangeOf(const FilterKernel& kernel);

}  // namespace vesk
