// The values themselves: of one band, and of all bands up to one.
#include "frame/checked.h"
#include "sh/evaluator.h"

namespace vesk::sh {
namespace {

// When several arguments are bad, the order of the tests decides the status: null pointer, then
// band, then a count of zero. A negative count succeeds and writes nothing.
VeskStatus EvaluateOneBand(const Directions& directions, f32* dst, u32 band) {
  if (AnyNull(directions.x, directions.y, directions.z, dst)) return StatusNullPointer;
  if (band > kMaxBand) return StatusBandOutOfRange;
  if (directions.count == 0) return StatusBadSize;
  if (directions.count > 0) WriteBand(directions, static_cast<int>(band), dst);
  return StatusOk;
}

struct ValueWriter {
  [[gnu::always_inline]] void operator()(ptrdiff_t i, const F32x4* values, int count) const {
    // The offset counts whole directions: with bands 0 to 2, count is 9, so the four from i = 4
    // start at dst + 36.
    StoreByDirection(values, count, dst + i * count);
  }

  f32* dst;
};

VeskStatus EvaluateAllBands(const Directions& directions, f32* dst, u32 lastBand, const SHState_32f* record) {
  // The record must be tested before the evaluator is built, since its constructor loads the
  // record.
  if (AnyNull(directions.x, directions.y, directions.z, dst, record)) return StatusNullPointer;
  if (directions.count == 0) return StatusBadSize;
  const Evaluator evaluator(record, lastBand);
  if (!evaluator.RecordReachesBand() || !evaluator.KnowsBandAndMode()) return StatusBandOutOfRange;
  // This comes after the band tests, so a negative count still reports a bad band or mode, but
  // before the table test, so it needs no tables.
  if (directions.count < 0) return StatusOk;
  if (!evaluator.HasTables()) return StatusNullPointer;

  // With fewer than four directions this skips widening the recurrence factors for an empty sweep.
  if (directions.InFours() > 0) evaluator.ForEachFour(directions, ValueWriter{dst});
  for (ptrdiff_t i = directions.InFours(); i < directions.count; ++i) {
    evaluator.Evaluate(directions.At<f32>(i), dst + i * evaluator.Count());
  }
  return StatusOk;
}

}  // namespace
}  // namespace vesk::sh

extern "C" VeskStatus veskSHBand_32f(const float* pDirX, const float* pDirY, const float* pDirZ, int32_t N, float* pDst,
                                     uint32_t l) {
  return vesk::sh::EvaluateOneBand({pDirX, pDirY, pDirZ, N}, pDst, l);
}

extern "C" VeskStatus veskSH_32f(const float* pDirX, const float* pDirY, const float* pDirZ, int32_t N, float* pDst,
                                 uint32_t L, const SHState_32f* pState) {
  return vesk::sh::EvaluateAllBands({pDirX, pDirY, pDirZ, N}, pDst, L, pState);
}
