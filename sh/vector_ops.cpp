/*
 * Scales, adds, multiplies out and clears arrays, each operation starting only after Check has
 * passed its arguments. Scaling in place is the general scaling with one array as both source and
 * destination.
 */
#include "sh/vector_ops.h"

#include "frame/arrays.h"
#include "frame/checked.h"

namespace vesk::sh {
namespace {

template <class... Pointers>
VeskStatus Check(i32 count, Pointers... pointers) {
  if (AnyNull(pointers...)) return StatusNullPointer;
  return count < 1 ? StatusBadSize : StatusOk;
}

}  // namespace

// A product or sum of two floats that is formed in double precision and then rounded is the float product or sum.

VeskStatus MulC_32f(const f32* src, f32 factor, f32* dst, i32 count) {
  if (const VeskStatus status = Check(count, src, dst); status != StatusOk) return status;
  if (factor == 1) return src == dst ? StatusOk : Copy_32s(src, dst, count);
  // The loop would give NaN for an infinite value and -0 for -3 times +0. The comparison holds for
  // -0 too.
  if (factor == 0) return Zero_32s(dst, count);
  for (i32 k = 0; k < count; ++k) dst[k] = src[k] * factor;
  return StatusOk;
}

VeskStatus MulC_32f_I(f32 factor, f32* srcDst, i32 count) { return MulC_32f(srcDst, factor, srcDst, count); }

VeskStatus Add_32f_I(const f32* src, f32* srcDst, i32 count) {
  if (const VeskStatus status = Check(count, src, srcDst); status != StatusOk) return status;
  for (i32 k = 0; k < count; ++k) srcDst[k] += src[k];
  return StatusOk;
}

VeskStatus DotProd_32f(const f32* a, const f32* b, i32 count, f32* result) {
  if (const VeskStatus status = Check(count, a, b, result); status != StatusOk) return status;
  DotProdKernel_32f(a, b, count, result);
  return StatusOk;
}

VeskStatus Zero_16s(void* dst, i32 count) {
  if (const VeskStatus status = Check(count, dst); status != StatusOk) return status;
  const CheckedSize bytes = ByteSize<i16>(count);
  // The limit is 2^30 - 1 words, or 2147483646 bytes; one word more makes 2^31 bytes and gives
  // StatusBadSize.
  if (!bytes.Fits()) return StatusBadSize;
  ZeroBytes(dst, bytes.Value());
  return StatusOk;
}

}  // namespace vesk::sh
