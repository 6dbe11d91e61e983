// Bands 0 to L in the mode of a state record, for veskSH_32f and the transforms alike.
#pragma once

#include <type_traits>

#include "sh/bands.h"
#include "sh/closed_forms.h"
#include "sh/recurrence.h"
#include "sh/state.h"

namespace vesk::sh {

class Evaluator {
 public:
  Evaluator(const SHState_32f* record, u32 lastBand) : state_(Load<SHState_32f>(record)), lastBand_(lastBand) {}

  bool RecordReachesBand() const { return lastBand_ <= state_.maxBand; }

  bool KnowsBandAndMode() const {
    return lastBand_ <= kMaxBand && (state_.mode == SHModeDirect || state_.mode == SHModeRecurrence);
  }

  // Only a record that veskSHInit_32f did not fill can lack them.
  bool HasTables() const {
    return state_.mode == SHModeDirect || (state_.recurZ != nullptr && (lastBand_ < 2 || state_.recurPrev != nullptr));
  }

  // The rest is for an evaluator that passes those three tests.

  int Count() const { return ValueCount(LastBand()); }

  void Evaluate(const Direction<f32>& direction, f32* values) const {
    if (state_.mode == SHModeDirect) {
      SHDirectAll_32f(direction, LastBand(), values);
    } else {
      Recur(Factors(), direction, LastBand(), values);
    }
  }

  // Calls use(i, values, count) with the values of directions i to i + 3, for all of directions.InFours(), in order.
  template <class Use>
  void ForEachFour(const Directions& directions, const Use& use) const {
    if (state_.mode == SHModeDirect) {
      WithLowBandAsConstant(LastBand(), [&](auto band) { Sweep(ByClosedForms(), directions, band, use); });
    } else {
      const WideFactors factors(Factors(), LastBand());
      WithLowBandAsConstant(LastBand(), [&](auto band) { Sweep(factors, directions, band, use); });
    }
  }

 private:
  struct ByClosedForms {};

  int LastBand() const { return static_cast<int>(lastBand_); }
  StoredFactors Factors() const { return {state_.recurZ, state_.recurPrev}; }

  // Method is ByClosedForms or the recurrence's factors. `use` is restricted so that its fields stay in registers.
  template <class Method, class Band, class Use>
  [[gnu::noinline]] static void Sweep(const Method& method, Directions directions, Band lastBand,
                                      const Use& __restrict use) {
    for (ptrdiff_t i = 0; i < directions.InFours(); i += kLanes) {
      F32x4 values[kMaxValues];
      if constexpr (std::is_same_v<Method, ByClosedForms>) {
        SHDirectAll_32f(directions.At<F32x4>(i), lastBand, values);
      } else {
        Recur(method, directions.At<F32x4>(i), lastBand, values);
      }
      use(i, values, ValueCount(lastBand));
    }
  }

  SHState_32f state_;
  u32 lastBand_;
};

}  // namespace vesk::sh
