// Each of the two paths is written plainly, and again for blocks of columns. The blocks multiply in 16 bits, and are
// used where the weights prove that this gives the same sums.
#include "volume/filter/convolve.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "frame/addressing.h"
#include "frame/checked.h"
#include "platform/lanes.h"
#include "volume/filter/rounding.h"

namespace vesk {
namespace {

// A row of the kernel, reflected: weight 0 meets the leftmost voxel.
struct KernelRow {
  const i32* end;
  i32 width;

  i32 operator[](ptrdiff_t i) const { return end[-1 - i]; }
};

// Calls visit(voxels, weights) for each source row of the window, in the order that they are added up.
template <class Visit>
void ForEachKernelRow(const FilterWindow& window, const i32* weights, VeskVolume extent, Visit visit) {
  const i32* end = weights + ptrdiff_t{extent.width} * extent.height * extent.depth;
  for (i32 k = 0; k < extent.depth; ++k) {
    for (ptrdiff_t j = 0; j < extent.height; ++j, end -= extent.width) {
      visit(window.planes[k] + (window.offset + j * window.step), KernelRow{end, extent.width});
    }
  }
}

// Calls filterRow(window, dst) for each destination row.
template <class FilterRow>
void ForEachRow(const FilterJob& job, FilterRow filterRow) {
  for (ptrdiff_t z = 0; z < job.dstVolume.depth; ++z) {
    for (ptrdiff_t y = 0; y < job.dstVolume.height; ++y) {
      const FilterWindow window = {job.src.planes + z, job.src.offset + y * job.src.step, job.src.step};
      filterRow(window, job.dstPlanes[z] + y * job.dstStep);
    }
  }
}

// ---- Any weights, one voxel at a time

u32 WrappedProduct(const i16* voxel, i32 weight) { return static_cast<u32>(Load<i16>(voxel)) * weight; }

void ConvolveGeneral(const FilterJob& job) {
  const DivideAndRound finish = {static_cast<f64>(job.kernel.divisor)};
  ForEachRow(job, [&](const FilterWindow& window, i16* dst) {
    for (ptrdiff_t x = 0; x < job.dstVolume.width; ++x) {
      i64 sum = 0;
      ForEachKernelRow(window, job.kernel.weights, job.kernel.extent, [&](const i16* src, KernelRow weights) {
        for (i32 i = 0; i < weights.width; ++i) sum += static_cast<i32>(WrappedProduct(src + x + i, weights[i]));
      });
      Store(dst + x, static_cast<i16>(finish(static_cast<f64>(sum))));
    }
  });
}

template <i32 kSize>
void ConvolveFast(const FilterJob& job) {
  const ScaleAndRound finish(job.kernel.divisor);
  const ptrdiff_t width = job.dstVolume.width;
  f32* const totals = reinterpret_cast<f32*>(AlignUp(job.buffer, kFilterBufferAlignment));
  ForEachRow(job, [&](const FilterWindow& window, i16* dst) {
    std::fill_n(totals, width, 0.0F);
    ForEachKernelRow(window, job.kernel.weights, {kSize, kSize, kSize}, [&](const i16* src, KernelRow weights) {
      for (ptrdiff_t x = 0; x < width; ++x) {
        u32 sum = 0;
        for (i32 i = 0; i < kSize; ++i) sum += WrappedProduct(src + x + i, weights[i]);
        totals[x] = static_cast<f32>(f64{totals[x]} + static_cast<i32>(sum));
      }
    });
    for (ptrdiff_t x = 0; x < width; ++x) Store(dst + x, static_cast<i16>(finish(f64{totals[x]})));
  });
}

// ---- 16-bit weights, a block of columns at a time

constexpr i32 kBlockWidth = 16;

// A value for each column of a block: the even ones of its first eight, their odd ones, and the same for the others.
template <class V>
using Block = std::array<V, 4>;
using BlockVoxels = std::array<I16x8, 2>;

I16x8 RepeatPair(i32 first, i32 second) {
  return std::bit_cast<I16x8>(U32x4{} + (static_cast<u16>(first) | static_cast<u32>(second) << 16));
}

// Adds a kernel row's products to the sums, two taps at a time. It reads no voxel that the row does not meet.
void AddProducts(Block<U32x4>& sums, const i16* src, KernelRow weights) {
  const auto add = [&](const i16* even, I16x8 evenWeights, const i16* odd, I16x8 oddWeights) {
    for (size_t half = 0; half < 2; ++half) {
      sums[2 * half] += MultiplyAddPairs(Load<I16x8>(even + 8 * half), evenWeights);
      sums[2 * half + 1] += MultiplyAddPairs(Load<I16x8>(odd + 8 * half), oddWeights);
    }
  };
  ptrdiff_t i = 0;
  for (; i + 1 < weights.width; i += 2) {
    const I16x8 pair = RepeatPair(weights[i], weights[i + 1]);
    add(src + i, pair, src + i + 1, pair);
  }
  if (i < weights.width) add(src + i, RepeatPair(weights[i], 0), src + i, RepeatPair(0, weights[i]));
}

template <class V, class Finish>
BlockVoxels FinishBlock(const Block<V>& sums, Finish finish) {
  const auto four = [&](V v) { return Truncate(finish(WidenLow(v)), finish(WidenHigh(v))); };
  const auto eight = [&](V even, V odd) {
    const I32x4 a = four(even), b = four(odd);
    return SaturateToI16(__builtin_shufflevector(a, b, 0, 4, 1, 5), __builtin_shufflevector(a, b, 2, 6, 3, 7));
  };
  return {eight(sums[0], sums[1]), eight(sums[2], sums[3])};
}

// filterBlock(window) gives a block's voxels. The last block of a row may overlap the one before. It is read first and
// written last, so that a kernel which only looks ahead can work in place.
template <class FilterBlock>
[[gnu::flatten]] void ForEachBlock(const FilterJob& job, FilterBlock filterBlock) {
  const ptrdiff_t last = job.dstVolume.width - kBlockWidth;
  ForEachRow(job, [&](const FilterWindow& window, i16* dst) {
    const auto block = [&](ptrdiff_t x) { return filterBlock({window.planes, window.offset + x, window.step}); };
    const BlockVoxels lastVoxels = block(last);
    for (ptrdiff_t x = 0; x < last; x += kBlockWidth) Store(dst + x, block(x));
    Store(dst + last, lastVoxels);
  });
}

// The whole sum must fit 32 bits.
void ConvolveGeneralBlocks(const FilterJob& job) {
  const DivideAndRound finish = {static_cast<f64>(job.kernel.divisor)};
  ForEachBlock(job, [finish, kernel = job.kernel](const FilterWindow& window) {
    Block<U32x4> sums = {};
    ForEachKernelRow(window, kernel.weights, kernel.extent,
                     [&](const i16* src, KernelRow weights) { AddProducts(sums, src, weights); });
    return FinishBlock(std::bit_cast<Block<I32x4>>(sums), finish);
  });
}

// Where a float holds every row's sum exactly, a float addition rounds just as one in double does once narrowed.
template <i32 kSize, bool kRowsFitFloat>
void ConvolveFastBlocks(const FilterJob& job) {
  ForEachBlock(job, [finish = ScaleAndRound(job.kernel.divisor), kernel = job.kernel](const FilterWindow& window) {
    Block<F32x4> totals = {};
    ForEachKernelRow(window, kernel.weights, {kSize, kSize, kSize}, [&](const i16* src, KernelRow weights) {
      Block<U32x4> sums = {};
      AddProducts(sums, src, weights);
      for (size_t v = 0; v < totals.size(); ++v) {
        const I32x4 sum = std::bit_cast<I32x4>(sums[v]);
        if constexpr (kRowsFitFloat) {
          totals[v] += __builtin_convertvector(sum, F32x4);
        } else {
          totals[v] = Narrow(WidenLow(totals[v]) + WidenLow(sum), WidenHigh(totals[v]) + WidenHigh(sum));
        }
      }
    });
    return FinishBlock(totals, finish);
  });
}

// ---- What the weights allow

struct KernelRange {
  bool weightsFit16Bits = true;
  bool rowsFitFloat = true;
  bool sumFits32Bits = true;
};

// The extremes of a sum of products, over all voxel values.
struct SumRange {
  i64 lowest = 0, highest = 0;

  void Add(i16 weight) {
    const auto [low, high] =
        std::minmax({weight * std::numeric_limits<i16>::min(), weight * std::numeric_limits<i16>::max()});
    lowest += low;
    highest += high;
  }
  bool Within(i64 low, i64 high) const { return lowest >= low && highest <= high; }
};

KernelRange RangeOf(const FilterJob& job) {
  constexpr i64 kFloatIntegers = i64{1} << std::numeric_limits<f32>::digits;
  KernelRange range;
  SumRange whole;
  ForEachKernelRow(job.src, job.kernel.weights, job.kernel.extent, [&](const i16*, KernelRow weights) {
    SumRange row;
    for (i32 i = 0; i < weights.width; ++i) {
      const auto weight = static_cast<i16>(weights[i]);
      range.weightsFit16Bits &= weight == weights[i];
      row.Add(weight);
      whole.Add(weight);
    }
    range.rowsFitFloat &= row.Within(-kFloatIntegers, kFloatIntegers);
  });
  range.sumFits32Bits = whole.Within(kInt32Min, kInt32Max);
  return range;
}

template <i32 kSize>
void ChooseFast(const FilterJob& job, bool inBlocks, bool rowsFitFloat) {
  if (!inBlocks) return ConvolveFast<kSize>(job);
  rowsFitFloat ? ConvolveFastBlocks<kSize, true>(job) : ConvolveFastBlocks<kSize, false>(job);
}

}  // namespace

void Convolve(const FilterJob& job) {
  const KernelRange range = RangeOf(job);
  const bool inBlocks = range.weightsFit16Bits && job.dstVolume.width >= kBlockWidth;
  if (!job.kernel.TakesFastPath()) {
    inBlocks&& range.sumFits32Bits ? ConvolveGeneralBlocks(job) : ConvolveGeneral(job);
  } else if (job.kernel.extent.width == 3) {
    ChooseFast<3>(job, inBlocks, range.rowsFitFloat);
  } else {
    ChooseFast<5>(job, inBlocks, range.rowsFitFloat);
  }
}

}  // namespace vesk
