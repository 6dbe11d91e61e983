// The forward and inverse transforms. One direction at a time, they are the operations of vector_ops.h; four at a time,
// they do the same operations in the same order on every coefficient and every sample.
#include <array>

#include "frame/checked.h"
#include "sh/evaluator.h"
#include "sh/vector_ops.h"

namespace vesk::sh {
namespace {

// The single-channel entry points use one channel instead.
constexpr int kColours = 3;

// One array for each channel, whose elements lie `stride` floats apart.
template <class T, int kChannels>
struct ChannelArrays {
  // Neither index is checked. In interleaved data, sample 2 of channel 1 is first[1][6], which is
  // element 7 of the triplets.
  T& At(int channel, ptrdiff_t i) const { return first[channel][i * stride]; }
  bool AnyNull() const { return AnyNullPlane(first.data(), 0, kChannels - 1); }

  // Null until set, so that arrays made from a null argument fail AnyNull and Transform returns
  // StatusNullPointer.
  std::array<T*, kChannels> first = {};
  ptrdiff_t stride = 1;
};

template <class T>
ChannelArrays<T, 1> Single(T* array) {
  return {{array}};
}

template <class T>
ChannelArrays<T, kColours> Planar(T* const* planes) {
  // The table is read here, ahead of the checks in Transform, so a null one must become three null
  // planes before planes[0] is touched.
  if (planes == nullptr) return {};
  return {{planes[0], planes[1], planes[2]}};
}

template <class T>
ChannelArrays<T, kColours> Interleaved(T* triplets) {
  if (triplets == nullptr) return {};
  return {{triplets, triplets + 1, triplets + 2}, kColours};
}

// Adds sample * value to each coefficient, one direction after another and in float.
template <int kChannels>
class Projection {
 public:
  using Samples = ChannelArrays<const f32, kChannels>;
  using Coefficients = ChannelArrays<f32, kChannels>;

  // May overwrite the values.
  static void One(const Samples& samples, const Coefficients& coefficients, ptrdiff_t i, f32* values, int count) {
    // A single channel can scale the values in place. With three, each channel needs the unscaled
    // values again, so the product goes into a buffer of its own.
    if constexpr (kChannels == 1) {
      MulC_32f_I(samples.At(0, i), values, count);
      Add_32f_I(values, coefficients.first[0], count);
    } else {
      f32 scaled[kMaxValues];
      for (int c = 0; c < kChannels; ++c) {
        MulC_32f(values, samples.At(c, i), scaled, count);
        Add_32f_I(scaled, coefficients.first[c], count);
      }
    }
  }

  // The count is accepted only because Transform builds both kinds of step with the same
  // arguments; here it arrives with each call.
  Projection(const Samples& samples, const Coefficients& coefficients, int /*count*/)
      : samples_(samples), coefficients_(coefficients) {}

  // A zero sample adds +0 whatever the value. Only the directions next to one pay for that.
  [[gnu::always_inline]] void operator()(ptrdiff_t i, const F32x4* values, int count) const {
    FourSamples samples;
    // A comparison sets all bits of a lane where it holds, so a lane ends up nonzero if any
    // channel's sample for that direction is +0 or -0. A NaN sample compares unequal and is
    // multiplied as usual.
    I32x4 zeros = {};
    for (int c = 0; c < kChannels; ++c) {
      samples[c] = F32x4{samples_.At(c, i), samples_.At(c, i + 1), samples_.At(c, i + 2), samples_.At(c, i + 3)};
      zeros |= samples[c] == 0;
    }
    if (const auto halves = std::bit_cast<U64x2>(zeros); (halves[0] | halves[1]) == 0) {
      Accumulate(values, count, samples, [](F32x4 value, F32x4 sample) { return value * sample; });
    } else {
      // This agrees with MulC_32f, which clears for a factor of zero. The bare product would turn
      // an infinite or NaN value into NaN, and a value of -2 times +0 into -0.
      Accumulate(values, count, samples, [](F32x4 value, F32x4 sample) { return sample != 0 ? value * sample : 0; });
    }
  }

 private:
  using FourSamples = std::array<F32x4, kChannels>;

  // The order of a coefficient's sum is fixed, so the lanes must turn from four directions into four coefficients.
  template <class Scale>
  [[gnu::always_inline]] void Accumulate(const F32x4* values, int count, const FourSamples& samples,
                                         Scale scale) const {
    // Shared by both loops: with nine values, the first loop handles 0 to 7 in two blocks and the
    // second takes up at 8.
    int k = 0;
    for (; k + kLanes <= count; k += kLanes) {
      // values[k] holds value k for four directions; rows[lane] holds values k to k + 3 for one
      // direction.
      const auto rows = Transpose(values + k);
      for (int c = 0; c < kChannels; ++c) {
        F32x4 sums = Load<F32x4>(coefficients_.first[c] + k);
        // Added row by row, a coefficient grows as (((c + t0) + t1) + t2) + t3, as four calls of
        // One would form it. Adding the terms to each other first could round differently.
        for (int lane = 0; lane < kLanes; ++lane) sums += scale(rows[lane], Splat<F32x4>(samples[c][lane]));
        Store(coefficients_.first[c] + k, sums);
      }
    }
    for (; k < count; ++k) {
      for (int c = 0; c < kChannels; ++c) {
        // The lanes are still four directions here, so the terms are formed together but added one
        // by one, in the same order as above.
        const F32x4 terms = scale(values[k], samples[c]);
        for (int lane = 0; lane < kLanes; ++lane) coefficients_.first[c][k] += terms[lane];
      }
    }
  }

  Samples samples_;
  Coefficients coefficients_;
};

// Writes the sum of coefficient * value, formed in index order and in double precision.
template <int kChannels>
class Reconstruction {
 public:
  using Samples = ChannelArrays<f32, kChannels>;
  using Coefficients = ChannelArrays<const f32, kChannels>;

  static void One(const Samples& samples, const Coefficients& coefficients, ptrdiff_t i, const f32* values, int count) {
    for (int c = 0; c < kChannels; ++c) DotProd_32f(values, coefficients.first[c], count, &samples.At(c, i));
  }

  // Widens each coefficient once and repeats it in both lanes, so that no group of four has to do
  // it again. The count must not exceed kMaxValues.
  Reconstruction(const Samples& samples, const Coefficients& coefficients, int count) : samples_(samples) {
    for (int k = 0; k < count; ++k) {
      for (int c = 0; c < kChannels; ++c) coefficients_[k][c] = Splat<F64x2>(f64{coefficients.first[c][k]});
    }
  }

  [[gnu::always_inline]] void operator()(ptrdiff_t i, const F32x4* values, int count) const {
    // The sums start from +0 and take one term at a time in order of k, as DotProd_32f does;
    // another grouping could change the result.
    F64x4 sums[kChannels] = {};
    for (int k = 0; k < count; ++k) {
      const F64x4 value = ToDouble(values[k]);
      for (int c = 0; c < kChannels; ++c) sums[c] = sums[c] + coefficients_[k][c] * value;
    }
    for (int c = 0; c < kChannels; ++c) {
      const F32x4 rounded = ToFloat(sums[c]);
      // One by one, because the samples of a channel lie three floats apart in interleaved output.
      for (int lane = 0; lane < kLanes; ++lane) samples_.At(c, i + lane) = rounded[lane];
    }
  }

 private:
  Samples samples_;
  F64x2 coefficients_[kMaxValues][kChannels];
};

// A Step does one direction by its function One, and an object of it does four.
template <template <int> class Step, class Sample, class Coefficient, int kChannels>
VeskStatus Transform(const Directions& directions, const ChannelArrays<Sample, kChannels>& samples,
                     const ChannelArrays<Coefficient, kChannels>& coefficients, u32 lastBand,
                     const SHState_32f* record) {
  // The order of the checks decides which status a caller sees when several apply: a null pointer
  // is reported even with a count of 0.
  if (AnyNull(directions.x, directions.y, directions.z, record) || samples.AnyNull() || coefficients.AnyNull()) {
    return StatusNullPointer;
  }
  if (directions.count == 0) return StatusBadSize;
  const Evaluator evaluator(record, lastBand);
  if (!evaluator.RecordReachesBand()) return StatusBandOutOfRange;
  // A negative count succeeds without touching samples or coefficients, but only once the checks
  // above have passed. The two below never see it.
  if (directions.count < 0) return StatusOk;
  if (!evaluator.KnowsBandAndMode()) return StatusBandOutOfRange;
  if (!evaluator.HasTables()) return StatusNullPointer;

  if (directions.InFours() > 0) {
    evaluator.ForEachFour(directions, Step<kChannels>(samples, coefficients, evaluator.Count()));
  }
  // Takes up where the fours end. The values are evaluated afresh for each direction, since
  // Projection::One may overwrite them.
  for (ptrdiff_t i = directions.InFours(); i < directions.count; ++i) {
    f32 values[kMaxValues];
    evaluator.Evaluate(directions.At<f32>(i), values);
    Step<kChannels>::One(samples, coefficients, i, values, evaluator.Count());
  }
  return StatusOk;
}

}  // namespace
}  // namespace vesk::sh

using vesk::sh::Interleaved, vesk::sh::Planar, vesk::sh::Single;
using vesk::sh::Projection, vesk::sh::Reconstruction, vesk::sh::Transform;

// Adds to pCoef, so the caller clears it before a new projection and can spread one projection
// over several calls.
extern "C" VeskStatus veskSHTFwd_32f_C1I(const float* pDirX, const float* pDirY, const float* pDirZ, const float* pSrc,
                                         int32_t N, float* pCoef, uint32_t L, const SHState_32f* pState) {
  return Transform<Projection>({pDirX, pDirY, pDirZ, N}, Single(pSrc), Single(pCoef), L, pState);
}

extern "C" VeskStatus veskSHTFwd_32f_C3P3I(const float* pDirX, const float* pDirY, const float* pDirZ,
                                           const float* pSrc, int32_t N, float* const pCoef[3], uint32_t L,
                                           const SHState_32f* pState) {
  return Transform<Projection>({pDirX, pDirY, pDirZ, N}, Interleaved(pSrc), Planar(pCoef), L, pState);
}

extern "C" VeskStatus veskSHTFwd_32f_P3I(const float* pDirX, const float* pDirY, const float* pDirZ,
                                         const float* const pSrc[3], int32_t N, float* const pCoef[3], uint32_t L,
                                         const SHState_32f* pState) {
  return Transform<Projection>({pDirX, pDirY, pDirZ, N}, Planar(pSrc), Planar(pCoef), L, pState);
}

// Unlike the forward transforms, this overwrites: what pDst held before does not enter the result.
extern "C" VeskStatus veskSHTInv_32f_C1(const float* pCoef, uint32_t L, const float* pDirX, const float* pDirY,
                                        const float* pDirZ, float* pDst, int32_t N, const SHState_32f* pState) {
  return Transform<Reconstruction>({pDirX, pDirY, pDirZ, N}, Single(pDst), Single(pCoef), L, pState);
}

extern "C" VeskStatus veskSHTInv_32f_P3(const float* const pCoef[3], uint32_t L, const float* pDirX, const float* pDirY,
                                        const float* pDirZ, float* const pDst[3], int32_t N,
                                        const SHState_32f* pState) {
  return Transform<Reconstruction>({pDirX, pDirY, pDirZ, N}, Planar(pDst), Planar(pCoef), L, pState);
}

// Channel c of direction i goes to pDst[3 * i + c].
extern "C" VeskStatus veskSHTInv_32f_P3C3(const float* const pCoef[3], uint32_t L, const float* pDirX,
                                          const float* pDirY, const float* pDirZ, float* pDst, int32_t N,
                                          const SHState_32f* pState) {
  return Transform<Reconstruction>({pDirX, pDirY, pDirZ, N}, Interleaved(pDst), Planar(pCoef), L, pState);
}
