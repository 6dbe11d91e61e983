#include "sh/state.h"

#include <cmath>

#include "frame/checked.h"
#include "sh/basis.h"
#include "sh/vector_ops.h"

namespace vesk::sh {
namespace {

// The header and each table take a multiple of this. The tables' places are offsets, not aligned addresses, so they
// stay inside the reported size wherever the record starts.
constexpr i32 kSectionBytes = 16;
constexpr i32 kHeaderBytes = RoundUp(i32{sizeof(SHState_32f)}, kSectionBytes);

// One unit in the last place above the float nearest to sqrt(3 / (4 pi)). Every higher band is built on it.
constexpr f32 kBand1Factor = 0x1.F4543Ap-2F;

CheckedSize TableBytes(u32 maxBand) {
  // Four bytes for each of (L + 1)(L + 2) / 2 entries.
  const CheckedSize bytes = CheckedSize(2) * (i64{maxBand} + 1) * (i64{maxBand} + 2);
  return bytes.Fits() ? RoundUp<i64>(bytes.Value(), kSectionBytes) : bytes;
}

VeskStatus GetSize(u32 maxBand, SHMode mode, i32* size) {
  if (size == nullptr) return StatusNullPointer;
  if (mode != SHModeDirect && mode != SHModeRecurrence) return StatusBandOutOfRange;
  if (mode == SHModeDirect && maxBand > kMaxBand) return StatusBadSize;
  return ReportSize(mode == SHModeDirect ? kHeaderBytes : kHeaderBytes + 2 * TableBytes(maxBand), size);
}

void StoreFactor(f32* table, int l, int m, f64 value) { Store(table + FactorIndex(l, m), static_cast<f32>(value)); }

// The sums and products of integers stay below 2^53, so they are exact in double precision.
void FillBand(f32* SHRecurZTable, f32* SHRecurPrevTable, int band) {
  const f64 l = band;
  StoreFactor(SHRecurZTable, band, 0, std::sqrt(4 * l * l - 1) / l);
  StoreFactor(SHRecurPrevTable, band, 0, (1 / l - 1) * std::sqrt((2 * l + 1) / (2 * l - 3)));
  for (int order = 1; order < band; ++order) {
    const f64 m = order;
    StoreFactor(SHRecurZTable, band, order, std::sqrt((4 * l * l - 1) / (l * l - m * m)));
    StoreFactor(SHRecurPrevTable, band, order,
                -std::sqrt((2 * l + 1) * ((l - 1) * (l - 1) - m * m) / ((2 * l - 3) * (l * l - m * m))));
  }
  StoreFactor(SHRecurZTable, band, band, -std::sqrt((2 * l + 1) / (2 * l)));
}

void FillTables(const SHState_32f& state) {
  // Band 1 is stored even in a record for band 0 alone, where it lies in the table's padding.
  StoreFactor(state.recurZ, 0, 0, kBand0Value);
  StoreFactor(state.recurZ, 1, 0, kBand1Factor);
  StoreFactor(state.recurZ, 1, 1, -kBand1Factor);
  for (int l = 2; l <= static_cast<int>(state.maxBand); ++l) FillBand(state.recurZ, state.recurPrev, l);
}

VeskStatus Init(void* record, u32 maxBand, SHMode mode) {
  if (record == nullptr) return StatusNullPointer;
  i32 size = 0;
  if (const VeskStatus status = GetSize(maxBand, mode, &size); status != StatusOk) return status;

  Zero_16s(record, size / i32{sizeof(i16)});
  SHState_32f state = {maxBand, mode, nullptr, nullptr};
  if (mode == SHModeRecurrence) {
    state.recurZ = static_cast<f32*>(AddBytes(record, kHeaderBytes));
    state.recurPrev = AddBytes(state.recurZ, TableBytes(maxBand).Value());
    FillTables(state);
  }
  Store(record, state);
  return StatusOk;
}

}  // namespace
}  // namespace vesk::sh

extern "C" VeskStatus veskSHGetSize_32f(uint32_t L, SHMode mode, int32_t* pSize) {
  return vesk::sh::GetSize(L, mode, pSize);
}

extern "C" VeskStatus veskSHInit_32f(SHState_32f* pState, uint32_t L, SHMode mode) {
  return vesk::sh::Init(pState, L, mode);
}
