#include "frame/arrays.h"

#include <cstring>
#include <utility>

#include "frame/checked.h"

namespace vesk {
namespace {

constexpr i32 kWordBytes = sizeof(i32);

VeskStatus CheckWords(const void* array, i32 count) {
  if (array == nullptr) return StatusNullPointer;
  return count >= 1 && ByteSize<i32>(count).Fits() ? StatusOk : StatusBadSize;
}

// The sort is a median-of-three quicksort without recursion. Its steps decide the order of +0 and -0, which reaches
// the split planes of a KD-tree, so no other sort can stand in for it.
constexpr i32 kLargestSelectionSort = 9;
constexpr int kMaxPendingSegments = 31;

// Inclusive bounds.
struct Segment {
  i32 lo, hi;

  i32 Count() const { return hi - lo + 1; }
};

void SelectionSort(f32* a, Segment segment) {
  for (i32 hi = segment.hi; hi > segment.lo; --hi) std::swap(*std::max_element(a + segment.lo, a + hi + 1), a[hi]);
}

f32 MedianOfThree(f32* a, Segment segment) {
  f32& first = a[segment.lo];
  f32& middle = a[segment.lo + segment.Count() / 2];
  f32& last = a[segment.hi];
  if (last < first) std::swap(first, last);
  if (middle > last) std::swap(middle, last);
  if (first > middle) std::swap(first, middle);
  return middle;
}

// Returns the two parts that are left to sort; all between them equals the pivot. Every scan is bounded by an index,
// not by a sentinel value, so NaN cannot lead one out of the segment.
std::pair<Segment, Segment> Partition(f32* a, Segment segment) {
  const f32 pivot = MedianOfThree(a, segment);
  i32 i = segment.lo + 1;
  i32 j = segment.hi;
  while (i < j) {
    while (i < j && !(pivot < a[i])) ++i;
    while (j > i && a[j] > pivot) --j;
    if (i < j) std::swap(a[i++], a[j--]);
  }
  while (i > segment.lo && !(a[i] < pivot)) --i;
  while (j < segment.hi && !(pivot < a[j])) ++j;
  return {{segment.lo, i}, {j, segment.hi}};
}

}  // namespace

VeskStatus Copy_32s(const void* src, void* dst, i32 count) {
  if (src == nullptr) return StatusNullPointer;
  const VeskStatus status = CheckWords(dst, count);
  if (status == StatusOk) CopyBytes(src, dst, count * kWordBytes);
  return status;
}

VeskStatus Zero_32s(void* dst, i32 count) {
  const VeskStatus status = CheckWords(dst, count);
  if (status == StatusOk) ZeroBytes(dst, count * kWordBytes);
  return status;
}

VeskStatus SortAscend_32f_I(f32* values, i32 count) {
  if (const VeskStatus status = CheckWords(values, count); status != StatusOk) return status;

  // The larger part always waits, so the stack holds at most log2(count) segments.
  Segment pending[kMaxPendingSegments];
  int waiting = 0;
  pending[waiting++] = {0, count - 1};
  while (waiting > 0) {
    Segment segment = pending[--waiting];
    while (segment.Count() > kLargestSelectionSort) {
      const auto [left, right] = Partition(values, segment);
      const bool leftFirst = left.Count() < right.Count();
      pending[waiting++] = leftFirst ? right : left;
      segment = leftFirst ? left : right;
    }
    SelectionSort(values, segment);
  }
  return StatusOk;
}

void CopyBytes(const void* src, void* dst, i32 bytes) {
  for (i32 i = 0; i < bytes; ++i) static_cast<u8*>(dst)[i] = static_cast<const u8*>(src)[i];
}

void ZeroBytes(void* dst, i32 bytes) {
  if (bytes > 0) std::memset(dst, 0, bytes);
}

void DotProdKernel_32f(const f32* a, const f32* b, i32 count, f32* result) {
  f64 sum = 0;
  for (i32 i = 0; i < count; ++i) sum += f64{a[i]} * b[i];
  *result = static_cast<f32>(sum);
}

}  // namespace vesk
