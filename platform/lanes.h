// Sixteen-byte vectors, for doing one operation on several independent elements at once. Arithmetic, comparison and
// subscripting are the compiler's own; this header adds what they cannot say. It is the only home of vector
// intrinsics, and each has a portable twin with the same result.
#pragma once

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/types.h"

#if defined(__SSE2__) && !defined(VESK_PORTABLE_LANES)
#define VESK_SSE2 1
#include <emmintrin.h>
#else
#define VESK_SSE2 0
#endif

namespace vesk {

static_assert(std::endian::native == std::endian::little, "a wide lane is read as its narrow ones, lowest first");

using F64x2 = f64 __attribute__((vector_size(16)));
using F32x4 = f32 __attribute__((vector_size(16)));
using U64x2 = u64 __attribute__((vector_size(16)));
using I32x4 = i32 __attribute__((vector_size(16)));
using U32x4 = u32 __attribute__((vector_size(16)));
using I16x8 = i16 __attribute__((vector_size(16)));
using U16x8 = u16 __attribute__((vector_size(16)));
using U8x16 = u8 __attribute__((vector_size(16)));

// ---- Loads and shuffles

// The first kBytes (4, 8 or 16) of a vector, from an address of any alignment. The other lanes are zero.
template <class V, size_t kBytes>
V LoadLow(const void* from) {
  using Word = std::conditional_t<kBytes == 4, u32, u64>;
  using Words = std::conditional_t<kBytes == 4, U32x4, U64x2>;
  std::conditional_t<kBytes == 16, Words, Word> bits;
  std::memcpy(&bits, from, kBytes);
  return std::bit_cast<V>(Words{bits});
}

// a[0], b[0], a[1], b[1] and so on, through the lower or the upper halves of a and b.
template <size_t kFirst, class V, size_t... kLane>
V InterleaveFrom(V a, V b, std::index_sequence<kLane...> /*lanes*/) {
  return __builtin_shufflevector(a, b, (kFirst + kLane / 2 + kLane % 2 * sizeof...(kLane))...);
}

template <class V>
V InterleaveLow(V a, V b) {
  return InterleaveFrom<0>(a, b, std::make_index_sequence<sizeof a / sizeof a[0]>());
}

template <class V>
V InterleaveHigh(V a, V b) {
  return InterleaveFrom<sizeof a / sizeof a[0] / 2>(a, b, std::make_index_sequence<sizeof a / sizeof a[0]>());
}

// ---- Conversions

// `value` in every lane; `V` may also be a single number. Subtracting zero, unlike adding it, keeps the sign of -0.
template <class V, class Number>
V Splat(Number value) {
  return value - V{};
}

// Lanes 0 and 1, as doubles.
inline F64x2 WidenLow(F32x4 v) {
#if VESK_SSE2
  return _mm_cvtps_pd(v);
#else
  return F64x2{v[0], v[1]};
#endif
}

inline F64x2 WidenLow(I32x4 v) {
#if VESK_SSE2
  return _mm_cvtepi32_pd(std::bit_cast<__m128i>(v));
#else
  return F64x2{static_cast<f64>(v[0]), static_cast<f64>(v[1])};
#endif
}

// Lanes 2 and 3, as doubles.
template <class V>
F64x2 WidenHigh(V v) {
  return WidenLow(__builtin_shufflevector(v, v, 2, 3, 2, 3));
}

// Four doubles, each rounded to float.
inline F32x4 Narrow(F64x2 low, F64x2 high) {
#if VESK_SSE2
  return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
#else
  // Not lane by lane: GCC 12 then drops the rounding where the result is widened again.
  return __builtin_convertvector(__builtin_shufflevector(low, high, 0, 1, 2, 3), F32x4);
#endif
}

// Doubles that keep only a float's precision.
inline f64 RoundToFloat(f64 v) { return static_cast<f32>(v); }

inline F64x2 RoundToFloat(F64x2 v) {
#if VESK_SSE2
  return _mm_cvtps_pd(_mm_cvtpd_ps(v));
#else
  return F64x2{RoundToFloat(v[0]), RoundToFloat(v[1])};
#endif
}

// Four doubles, each truncated toward zero. They must lie within 32 bits.
inline I32x4 Truncate(F64x2 low, F64x2 high) {
#if VESK_SSE2
  return std::bit_cast<I32x4>(_mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high)));
#else
  return I32x4{static_cast<i32>(low[0]), static_cast<i32>(low[1]), static_cast<i32>(high[0]),
               static_cast<i32>(high[1])};
#endif
}

// Four values, each rounded half to even. They must lie within 32 bits.
inline I32x4 Round(F64x2 low, F64x2 high) {
#if VESK_SSE2
  return std::bit_cast<I32x4>(_mm_unpacklo_epi64(_mm_cvtpd_epi32(low), _mm_cvtpd_epi32(high)));
#else
  // Adding this leaves no room for fraction bits.
  constexpr f64 kShifter = 0x1.8p52;
  return Truncate(low + kShifter - kShifter, high + kShifter - kShifter);
#endif
}

inline I32x4 Round(F32x4 v) {
#if VESK_SSE2
  return std::bit_cast<I32x4>(_mm_cvtps_epi32(v));
#else
  return Round(WidenLow(v), WidenHigh(v));
#endif
}

// The lanes of `low` and then of `high`, each saturated to the narrower type.
inline I16x8 SaturateToI16(I32x4 low, I32x4 high) {
#if VESK_SSE2
  return std::bit_cast<I16x8>(_mm_packs_epi32(std::bit_cast<__m128i>(low), std::bit_cast<__m128i>(high)));
#else
  I16x8 packed = {};
  for (int i = 0; i < 8; ++i) packed[i] = static_cast<i16>(std::clamp(i < 4 ? low[i] : high[i - 4], -0x8000, 0x7FFF));
  return packed;
#endif
}

inline U8x16 SaturateToU8(I16x8 low, I16x8 high) {
#if VESK_SSE2
  return std::bit_cast<U8x16>(_mm_packus_epi16(std::bit_cast<__m128i>(low), std::bit_cast<__m128i>(high)));
#else
  U8x16 packed = {};
  for (int i = 0; i < 16; ++i) packed[i] = static_cast<u8>(std::clamp<i32>(i < 8 ? low[i] : high[i - 8], 0, 0xFF));
  return packed;
#endif
}

// This one goes through the signed range, so its lanes must lie 0x8000 or more above the lowest 32-bit value.
inline U16x8 SaturateToU16(I32x4 low, I32x4 high) {
  return std::bit_cast<U16x8>(SaturateToI16(low - 0x8000, high - 0x8000)) ^ 0x8000;
}

// ---- Integer arithmetic

// The upper 16 bits of each product.
inline I16x8 MultiplyHigh(I16x8 a, I16x8 b) {
#if VESK_SSE2
  return std::bit_cast<I16x8>(_mm_mulhi_epi16(std::bit_cast<__m128i>(a), std::bit_cast<__m128i>(b)));
#else
  I16x8 high = {};
  for (int i = 0; i < 8; ++i) high[i] = static_cast<i16>(a[i] * b[i] >> 16);
  return high;
#endif
}

// a[0] * b[0] + a[1] * b[1], and so on for the other pairs; as unsigned lanes, since such a sum can wrap around.
inline U32x4 MultiplyAddPairs(I16x8 a, I16x8 b) {
#if VESK_SSE2
  return std::bit_cast<U32x4>(_mm_madd_epi16(std::bit_cast<__m128i>(a), std::bit_cast<__m128i>(b)));
#else
  const auto even = [](I16x8 v) { return std::bit_cast<I32x4>(std::bit_cast<U32x4>(v) << 16) >> 16; };
  const auto odd = [](I16x8 v) { return std::bit_cast<I32x4>(v) >> 16; };
  return std::bit_cast<U32x4>(even(a) * even(b)) + std::bit_cast<U32x4>(odd(a) * odd(b));
#endif
}

// ---- Floating-point arithmetic

// Lane by lane, for numbers and vectors alike. If either is NaN or both are zeros, the result is `b`.
template <class V>
V Min(V a, V b) {
  return a < b ? a : b;
}

template <class V>
V Max(V a, V b) {
  return a > b ? a : b;
}

// ---- Masks

// What comparing two F64x2 gives: all bits set in the lanes where it holds. A bool is the mask of a single lane.
using Mask64x2 = i64 __attribute__((vector_size(16)));

inline bool Not(bool mask) { return !mask; }
inline Mask64x2 Not(Mask64x2 mask) { return ~mask; }

// Unlike && and ||, these never branch.
inline bool Both(bool a, bool b) { return a & b; }
inline bool Either(bool a, bool b) { return a | b; }

inline Mask64x2 Both(Mask64x2 a, Mask64x2 b) {
#if VESK_SSE2
  return std::bit_cast<Mask64x2>(_mm_and_pd(std::bit_cast<__m128d>(a), std::bit_cast<__m128d>(b)));
#else
  return a & b;
#endif
}

inline f64 Select(bool mask, f64 set, f64 clear) { return mask ? set : clear; }

// The conditional operator would first compare the mask with zero, which SSE2 cannot do for 64-bit lanes.
inline F64x2 Select(Mask64x2 mask, F64x2 set, F64x2 clear) {
#if VESK_SSE2
  const __m128d bits = std::bit_cast<__m128d>(mask);
  return _mm_or_pd(_mm_and_pd(bits, set), _mm_andnot_pd(bits, clear));
#else
  return mask ? set : clear;
#endif
}

// Bit i for lane i.
inline u32 LaneBits(Mask64x2 mask) {
#if VESK_SSE2
  return _mm_movemask_pd(std::bit_cast<__m128d>(mask));
#else
  return static_cast<u32>((mask[0] & 1) | (mask[1] & 2));
#endif
}

// The reverse, from the two lowest bits.
inline Mask64x2 LaneMask(u32 bits) {
  static constexpr Mask64x2 kMasks[] = {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}};
  return kMasks[bits & 3];
}

}  // namespace vesk
