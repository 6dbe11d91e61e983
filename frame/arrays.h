// Small array helpers that several families use.
#pragma once

#include "platform/types.h"
#include "vesk/vesk.h"

namespace vesk {

// These three work on 32-bit words. They return StatusNullPointer for a null pointer, then StatusBadSize for a count
// below 1 or one whose byte size does not fit in 31 bits, and touch nothing in either case.
VeskStatus Copy_32s(const void* src, void* dst, i32 count);
VeskStatus Zero_32s(void* dst, i32 count);
// Zeros of both signs compare equal and keep their signs. With NaN in the array the order is unspecified.
VeskStatus SortAscend_32f_I(f32* values, i32 count);

// These three leave the pointer checks to their callers, and take a count below 1 as an empty array.
// Copies in ascending address order.
void CopyBytes(const void* src, void* dst, i32 bytes);
void ZeroBytes(void* dst, i32 bytes);
// Sums in index order and in double precision, and rounds once.
void DotProdKernel_32f(const f32* a, const f32* b, i32 count, f32* result);

}  // namespace vesk
