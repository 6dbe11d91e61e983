// Kernels of 3x3x3 and 5x5x5 take the fast path, which adds their rows up in floats; all others take the general path,
// which sums exactly. Each path is written plainly, and again for blocks of columns. The blocks multiply in 16 bits,
// and are used where the weights prove that this gives the same sums.
#include "volume/filter/convolve.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "frame/addressing.h"
#include "platform/lanes.h"
#include "volume/filter/rounding.h"

namespace vesk {
namespace {

// Calls visit(voxels, n) for each row of the window, in the order that they are added up. It meets kernel row n.
template <class Visit>
void ForEachSourceRow(const FilterWindow& window, VeskVolume extent, Visit visit) {
  ptrdiff_t n = 0;
  for (i32 k = 0; k < extent.depth; ++k) {
    for (ptrdiff_t j = 0; j < extent.height; ++j) visit(window.planes[k] + (window.offset + j * window.step), n++);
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

// ---- Any weights

constexpr ptrdiff_t kOctet = 8;

u32 WrappedProduct(const i16* voxel, i32 weight) { return static_cast<u32>(Load<i16>(voxel)) * weight; }

// Writes `count` voxels; finish(sums) gives those of eight sums.
template <class Sum, class Finish>
void FinishRow(const Sum* sums, ptrdiff_t count, i16* dst, Finish finish) {
  for (ptrdiff_t x = 0; x < count; x += kOctet) {
    const ptrdiff_t present = std::min(count - x, kOctet);
    std::array<Sum, kOctet> octet = {};
    std::copy_n(sums + x, present, octet.begin());
    const I16x8 voxels = finish(octet);
    std::memcpy(dst + x, &voxels, present * sizeof(i16));
  }
}

// It has no work buffer, so it sums a strip of columns at a time.
void ConvolveGeneral(const FilterJob& job) {
  constexpr ptrdiff_t kStrip = 128;
  const auto finish = [divide = DivideAndRound(job.kernel.divisor)](const std::array<i64, kOctet>& sums) {
    const auto pair = [&](size_t i) { return F64x2{static_cast<f64>(sums[i]), static_cast<f64>(sums[i + 1])}; };
    return divide({pair(0), pair(2), pair(4), pair(6)});
  };
  ForEachRow(job, [&](const FilterWindow& window, i16* dst) {
    for (ptrdiff_t done = 0, count = 0; done < job.dstVolume.width; done += count) {
      count = std::min(job.dstVolume.width - done, kStrip);
      std::array<i64, kStrip> sums = {};
      ForEachSourceRow(window, job.kernel.extent, [&](const i16* src, ptrdiff_t n) {
        const KernelRow weights = job.kernel.Row(n);
        for (i32 i = 0; i < weights.Width(); ++i) {
          const i16* const tap = src + done + i;
          for (ptrdiff_t x = 0; x < count; ++x) sums[x] += static_cast<i32>(WrappedProduct(tap + x, weights[i]));
        }
      });
      FinishRow(sums.data(), count, dst + done, finish);
    }
  });
}

template <i32 kSize>
void ConvolveFast(const FilterJob& job) {
  const auto finish = [scale = ScaleAndRound(job.kernel.divisor)](const std::array<f32, kOctet>& totals) {
    return scale(Load<F32x4>(&totals[0]), Load<F32x4>(&totals[4]));
  };
  const ptrdiff_t width = job.dstVolume.width;
  f32* const totals = reinterpret_cast<f32*>(AlignUp(job.buffer, kFilterBufferAlignment));
  ForEachRow(job, [&](const FilterWindow& window, i16* dst) {
    std::fill_n(totals, width, 0.0F);
    ForEachSourceRow(window, job.kernel.extent, [&](const i16* src, ptrdiff_t n) {
      const KernelRow weights = job.kernel.Row(n);
      for (ptrdiff_t x = 0; x < width; ++x) {
        u32 sum = 0;
        for (i32 i = 0; i < kSize; ++i) sum += WrappedProduct(src + x + i, weights[i]);
        totals[x] = static_cast<f32>(f64{totals[x]} + static_cast<i32>(sum));
      }
    });
    FinishRow(totals, width, dst, finish);
  });
}

// ---- 16-bit weights, a block of columns at a time

constexpr size_t kOctets = 2;
constexpr i32 kBlockWidth = kOctets * kOctet;

// A value for each column of a block. Each octet takes two vectors: one for its even columns, one for its odd ones.
template <class V>
using BlockLanes = std::array<V, 2 * kOctets>;
using BlockVoxels = std::array<I16x8, kOctets>;

// Adds a kernel row's products to the sums, two taps at a time. It reads no voxel that the row does not meet.
template <class Row>
void AddProducts(BlockLanes<U32x4>& sums, const i16* src, const Row& weights) {
  const auto add = [&](const i16* even, I16x8 evenWeights, const i16* odd, I16x8 oddWeights) {
    for (size_t n = 0; n < kOctets; ++n) {
      sums[2 * n] += MultiplyAddPairs(Load<I16x8>(even + kOctet * n), evenWeights);
      sums[2 * n + 1] += MultiplyAddPairs(Load<I16x8>(odd + kOctet * n), oddWeights);
    }
  };
  ptrdiff_t i = 0;
  for (; i + 1 < weights.Width(); i += 2) add(src + i, weights.Pair(i), src + i + 1, weights.Pair(i));
  if (i < weights.Width()) add(src + i, weights.LastInEven(), src + i, weights.LastInOdd());
}

template <class V, class Finish>
BlockVoxels FinishBlock(const BlockLanes<V>& sums, const Finish& finish) {
  BlockVoxels voxels;
  for (size_t n = 0; n < kOctets; ++n) {
    const V even = sums[2 * n], odd = sums[2 * n + 1];
    voxels[n] = finish(InterleaveLow(even, odd), InterleaveHigh(even, odd));
  }
  return voxels;
}

// Writes a row, of which block(x) gives the voxels from column x on. The last block may overlap the one before. It is
// read first and written last, so that a kernel which only looks ahead can work in place.
template <class BlockAt>
void WriteBlocks(i16* dst, i32 width, BlockAt block) {
  const ptrdiff_t last = width - kBlockWidth;
  const BlockVoxels lastVoxels = block(last);
  for (ptrdiff_t x = 0; x < last; x += kBlockWidth) Store(dst + x, block(x));
  Store(dst + last, lastVoxels);
}

// The whole sum must fit 32 bits.
[[gnu::flatten]] void ConvolveGeneralBlocks(const FilterJob& job) {
  const FilterKernel kernel = job.kernel;
  const DivideAndRound finish(kernel.divisor);
  ForEachRow(job, [&](const FilterWindow& window, i16* dst) {
    WriteBlocks(dst, job.dstVolume.width, [&](ptrdiff_t x) {
      BlockLanes<U32x4> sums = {};
      ForEachSourceRow(window, kernel.extent,
                       [&](const i16* src, ptrdiff_t n) { AddProducts(sums, src + x, kernel.Row(n)); });
      return FinishBlock(std::bit_cast<BlockLanes<I32x4>>(sums), finish);
    });
  });
}

// Where a float holds the row's sum exactly, a float addition rounds just as one in double does once narrowed.
template <bool kRowFitsFloat>
F32x4 AddRowSum(F32x4 total, I32x4 sum) {
  if constexpr (kRowFitsFloat) {
    return total + __builtin_convertvector(sum, F32x4);
  } else {
    return Narrow(WidenLow(total) + WidenLow(sum), WidenHigh(total) + WidenHigh(sum));
  }
}

template <i32 kSize, bool kRowsFitFloat>
[[gnu::flatten]] void ConvolveFastBlocks(const FilterJob& job) {
  constexpr i32 kRows = kSize * kSize;
  std::array<PreparedRow<kSize>, kRows> weights;
  for (i32 n = 0; n < kRows; ++n) weights[n] = PreparedRow<kSize>(job.kernel.Row(n));
  const ScaleAndRound finish(job.kernel.divisor);
  ForEachRow(job, [&](const FilterWindow& window, i16* dst) {
    std::array<const i16*, kRows> rows;
    ForEachSourceRow(window, {kSize, kSize, kSize}, [&](const i16* src, ptrdiff_t n) { rows[n] = src; });
    WriteBlocks(dst, job.dstVolume.width, [&](ptrdiff_t x) {
      BlockLanes<F32x4> totals = {};
#pragma GCC unroll 1  // Unrolled, the rows run out of registers.
      for (i32 n = 0; n < kRows; ++n) {
        BlockLanes<U32x4> sums = {};
        AddProducts(sums, rows[n] + x, weights[n]);
        for (size_t v = 0; v < sums.size(); ++v)
          totals[v] = AddRowSum<kRowsFitFloat>(totals[v], std::bit_cast<I32x4>(sums[v]));
      }
      return FinishBlock(totals, finish);
    });
  });
}

// ---- The choice

bool SuitsBlocks(const FilterJob& job, KernelRange range) {
  return range.weightsFit16Bits && job.dstVolume.width >= kBlockWidth;
}

template <i32 kSize>
void RunFastPath(const FilterJob& job, KernelRange range) {
  if (!SuitsBlocks(job, range)) {
    ConvolveFast<kSize>(job);
  } else if (range.rowsFitFloat) {
    ConvolveFastBlocks<kSize, true>(job);
  } else {
    ConvolveFastBlocks<kSize, false>(job);
  }
}

void RunGeneralPath(const FilterJob& job, KernelRange range) {
  if (SuitsBlocks(job, range) && range.sumFits32Bits) {
    ConvolveGeneralBlocks(job);
  } else {
    ConvolveGeneral(job);
  }
}

}  // namespace

void Convolve(const FilterJob& job) {
  const KernelRange range = RangeOf(job.kernel);
  if (!job.kernel.TakesFastPath()) {
    RunGeneralPath(job, range);
  } else if (job.kernel.extent.width == 3) {
    RunFastPath<3>(job, range);
  } else {
    RunFastPath<5>(job, range);
  }
}

}  // namespace vesk
