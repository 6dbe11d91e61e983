// A least-significant-digit radix sort in three passes, on keys that order floats as unsigned integers.
#include "raytrace/kdtree/radix_sort.h"

#include <numeric>

#include "frame/addressing.h"
#include "frame/arrays.h"

namespace vesk {
namespace {

// Three digits of 11 bits span 33, so the top digit has only 10 bits of the key.
constexpr int kDigits = 3;
constexpr int kDigitBits = 11;
constexpr i32 kBuckets = 1 << kDigitBits;
constexpr u32 kSignBit = 1U << 31;

// Negative floats fall as their bits rise, so all bits are flipped; the others only gain the sign
// bit. 1.0F becomes 0xBF800000, and -1.0F becomes 0x407FFFFF, which is lower.
u32 KeyOf(u32 bits) { return bits ^ ((bits & kSignBit) != 0 ? ~0U : kSignBit); }
u32 BitsOf(u32 key) { return key ^ ((key & kSignBit) != 0 ? kSignBit : ~0U); }
u32 Digit(u32 key, int digit) { return key >> (digit * kDigitBits) & (kBuckets - 1); }

}  // namespace

void RadixSort_32f(f32* values, u32* scratch, u32 count) {
  u32 next[kDigits][kBuckets];
  Zero_32s(next, kDigits * kBuckets);
  for (u32 i = 0; i < count; ++i) {
    const u32 key = KeyOf(Load<u32>(values + i));
    Store(values + i, key);
    // One pass can count for all three tables, since sorting moves keys but does not change them.
    for (int digit = 0; digit < kDigits; ++digit) ++next[digit][Digit(key, digit)];
  }
  for (u32* table : next) std::exclusive_scan(table, table + kBuckets, table, 0U);

  for (u32 i = 0; i < count; ++i) {
    const u32 key = Load<u32>(values + i);
    scratch[next[0][Digit(key, 0)]++] = key;
  }
  // Going forward keeps keys with equal digits in the order that the pass before gave them.
  for (u32 i = 0; i < count; ++i) Store(values + next[1][Digit(scratch[i], 1)]++, scratch[i]);
  for (u32 i = 0; i < count; ++i) {
    const u32 key = Load<u32>(values + i);
    scratch[next[2][Digit(key, 2)]++] = BitsOf(key);
  }
  Copy_32s(scratch, values, static_cast<i32>(count));
}

}  // namespace vesk
