// Bands 0 to L in the mode of a state record, for veskSH_32f and the transforms alike.
#pragma once

#include <type_traits>

#include "sh/closed_forms.h"
#include "sh/recurrence.h"
#include "sh/state.h"

namespace vesk::sh {

// Up to this band, a direction has so few values that it pays to compile each loop for that very band: the values then
// go from the evaluator to their use in registers.
constexpr int kLastUnrolledBand = 4;

// Calls body(band), with the band as a std::integral_constant if it is a low one.
template <int kBand = 0, class Body>
void WithLowBandAsConstant(int band, Body body) {
  if constexpr (kBand > kLastUnrolledBand) {
    body(band);
  } else if (band == kBand) {
    body(std::integral_constant<int, kBand>());
  } else {
    WithLowBandAsConstant<kBand + 1>(band, body);
  }
}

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
    if (directions.InFours() == 0) return;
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

  // The arguments are copies, which no store to the caller's arrays can change.
  template <class Method, class Band, class Use>
  [[gnu::noinline]] static void Sweep(const Method& method, Directions directions, Band lastBand, Use use) {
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
