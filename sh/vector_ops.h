// Operations on the values of one direction. They define the arithmetic of the transforms. Each returns
// StatusNullPointer for a null pointer, then StatusBadSize for a count below 1, and touches nothing in either case.
#pragma once

#include "platform/types.h"
#include "vesk/vesk.h"

namespace vesk::sh {

// A factor of zero, of either sign, gives +0 even for infinity and NaN.
VeskStatus MulC_32f(const f32* src, f32 factor, f32* dst, i32 count);
VeskStatus MulC_32f_I(f32 factor, f32* srcDst, i32 count);

VeskStatus Add_32f_I(const f32* src, f32* srcDst, i32 count);

// Sums in index order and in double precision, and rounds once.
VeskStatus DotProd_32f(const f32* a, const f32* b, i32 count, f32* result);

// Counts 16-bit words, at any address; their byte size must fit in 31 bits.
VeskStatus Zero_16s(void* dst, i32 count);

}  // namespace vesk::sh
