// Source rows after the x pass, or source planes after the x and y passes, kept while the taps move on.
#pragma once

#include <array>

#include "frame/addressing.h"
#include "frame/checked.h"
#include "volume/resize/work_buffer.h"

namespace vesk {

// Slice is a row pointer or a Plane. The taps of a position are neighbours, so no two of them want the same slot.
template <class Slice, size_t kTaps>
class SliceCache {
 public:
  // take() gives the memory of a slot.
  template <class Take>
  explicit SliceCache(Take take) {
    for (Slice& slice : slices_) slice = take();
    Clear();
  }

  void Clear() { held_.fill(kNone); }

  // The slices of `taps`. Those that are missing are first made by fill(tap, slice).
  template <class Fill>
  std::array<Slice, kTaps> Fetch(std::array<i32, kTaps> taps, Fill fill) {
    std::array<Slice, kTaps> fetched;
    for (size_t k = 0; k < kTaps; ++k) {
      const size_t slot = static_cast<size_t>(taps[k]) % kTaps;
      if (held_[slot] != taps[k]) fill(taps[k], slices_[slot]);
      held_[slot] = taps[k];
      fetched[k] = slices_[slot];
    }
    return fetched;
  }

 private:
  static constexpr i32 kNone = -1;
  std::array<Slice, kTaps> slices_;
  std::array<i32, kTaps> held_;
};

// A plane of the work buffer, in whose rows column `aligned` starts a vector.
template <class Sample>
Plane<Sample> TakePlane(WorkBuffer& buffer, i32 width, i32 height, i32 aligned) {
  const auto stride = static_cast<ptrdiff_t>(RoundUp<i64>(width, 16));
  return {buffer.Take<Sample>(stride * height, aligned), stride * ptrdiff_t{sizeof(Sample)}};
}

}  // namespace vesk
