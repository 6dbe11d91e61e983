/*
 * Evaluates the basis by its closed forms when the band is known only at run time. Tables indexed
 * by band turn that number into a call to code compiled for it. All bands of a direction share one
 * set of terms, while a single band over many directions goes four lanes at a time, then singly.
 */
#include "sh/closed_forms.h"

#include <array>
#include <utility>

namespace vesk::sh {
namespace {

constexpr auto kBands = std::make_integer_sequence<int, kMaxBand + 1>();

template <class Float, int... l>
constexpr auto BandPolys(std::integer_sequence<int, l...> /*bands*/) {
  return std::array{SHBandPoly_32f<l, Float>...};
}

// One function for each band. Inlined into one, they spill their shared terms and outgrow the instruction cache.
template <class Float>
constexpr auto SHBandPolyTable = BandPolys<Float>(kBands);

template <class Float>
void WriteBands(const Direction<Float>& direction, int lastBand, Float* values) {
  const Terms<Float> terms(direction, lastBand);
  // Band l starts at l * l, so band 2 fills values[4] to values[8].
  for (int l = 0; l <= lastBand; ++l) SHBandPolyTable<Float>[l](terms, values + ValueIndex(l, -l));
}

template <int l>
void WriteBandInFours(Directions directions, f32* dst) {
  for (ptrdiff_t i = 0; i < directions.InFours(); i += kLanes) {
    // The lanes hold four directions, so the values are gathered here and transposed on storing.
    F32x4 values[BandSize(l)];
    SHBandPoly_32f<l>(Terms<F32x4>(directions.At<F32x4>(i), BandConstant<l>()), values);
    StoreByDirection(values, BandSize(l), dst + i * BandSize(l));
  }
}

template <int... l>
constexpr auto BandWriters(std::integer_sequence<int, l...> /*bands*/) {
  return std::array{WriteBandInFours<l>...};
}

}  // namespace

void SHDirectAll_32f(const Direction<f32>& direction, int lastBand, f32* values) {
  WriteBands(direction, lastBand, values);
}

void SHDirectAll_32f(const Direction<F32x4>& direction, int lastBand, F32x4* values) {
  WriteBands(direction, lastBand, values);
}

void WriteBand(const Directions& directions, int band, f32* dst) {
  static constexpr auto kWriters = BandWriters(kBands);
  // The index is unchecked: band must lie in 0 to kMaxBand.
  kWriters[band](directions, dst);
  // With 6 directions of band 2, the fours fill dst[0] to dst[19], and directions 4 and 5 start at
  // 20 and 25.
  for (ptrdiff_t i = directions.InFours(); i < directions.count; ++i) {
    SHBandPolyTable<f32>[band](Terms<f32>(directions.At<f32>(i), band), dst + i * BandSize(band));
  }
}

}  // namespace vesk::sh
