// Which destination pixels a warp fills: one span of columns for each row.
#pragma once

#include "frame/memory.h"
#include "image/warp/quad.h"

namespace vesk {

// Both ends are included; the span is empty if xStart is the greater.
struct WarpRowSpan {
  i32 xStart, xEnd;
};

struct RowSpans {
  i32 firstRow = 0, lastRow = -1;
  Block<WarpRowSpan> spans;

  WarpRowSpan& operator[](i32 row) const { return spans[row - firstRow]; }
};

// The pixels of `rect` whose centres lie in `quad`. No span leaves `rect`, whatever rounding does. Returns
// StatusBadCoeffs if clipping overflows, StatusNoDstOverlap if the clipped quadrangle reaches no whole row or no whole
// column, and StatusNoMemory.
VeskStatus BuildRowSpans(const WarpQuad& quad, InclusiveRect rect, Orientation orientation, RowSpans& rows);

}  // namespace vesk
