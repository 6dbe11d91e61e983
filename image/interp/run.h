// The unit of work that the engines' walks hand to the samplers.
#pragma once

#include "platform/types.h"

namespace vesk {

// Long enough to spread the cost of a call, short enough to stay in the nearest cache and on a small stack.
constexpr i32 kRunLength = 64;

// The source points of up to kRunLength consecutive destination pixels, from (column, row) on.
struct PointRun {
  const f64* x;
  const f64* y;
  i32 count;
  i32 column, row;

  PointRun Part(i32 first, i32 end) const { return {x + first, y + first, end - first, column + first, row}; }
};

// Calls visit(part) for each longest part of `run` whose points all pass accepts(x, y).
template <class Accepts, class Visit>
void ForEachPart(const PointRun& run, Accepts accepts, Visit visit) {
  for (i32 first = 0, end = 0; first < run.count; first = ++end) {
    while (end < run.count && accepts(run.x[end], run.y[end])) ++end;
    if (end > first) visit(run.Part(first, end));
  }
}

}  // namespace vesk
