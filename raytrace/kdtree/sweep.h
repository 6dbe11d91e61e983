// The search for the cheapest split position along one axis, among the places where records start and end (Wald and
// Havran, "On Building Fast kd-Trees for Ray Tracing, and on Doing That in O(N log N)", 2006).
#pragma once

#include <cfloat>
#include <cmath>

#include "raytrace/kdtree/node.h"
#include "raytrace/kdtree/state.h"

namespace vesk {

struct SplitCandidate {
  f64 cost = DBL_MAX;
  int axis = kX;
  f32 split = 0;
  i32 lowerCount = 0, upperCount = 0;
  int planarSide = kLower;  // Where the records go that lie in the split plane.

  // Of equal costs the earlier stays.
  void Consider(const SplitCandidate& other) {
    if (other.cost < cost) *this = other;
  }
};

// A node's box, seen along one axis. A child of length d has the half surface area girth * (d + r). Raw costs leave out
// the common factor.
struct AxisCost {
  int axis;
  f64 lo, hi;
  f64 girth, r;

  f64 Raw(f64 split, f64 lowerCount, f64 upperCount) const {
    return lowerCount * (split - lo + r) + upperCount * (hi - split + r);
  }

  SplitCandidate At(f32 split, i32 lowerCount, i32 upperCount, int planarSide) const {
    return {Raw(split, lowerCount, upperCount), axis, split, lowerCount, upperCount, planarSide};
  }
};

// The records' extents along an axis. A planar record has one event, any other a start and an end.
class Events {
 public:
  Events(Records records, const AxisCost& cost, const SortArrays& arrays);

  // Of all planar records, pruned or not.
  f32 LowestPlanar() const { return lowestPlanar_; }
  f32 HighestPlanar() const { return highestPlanar_; }

  // Drops events, from both ends, that are sure to have a raw cost above `limit` or above that of another event: often
  // most of them, and at far less expense than sorting them. The records must lie within the node's box.
  void Prune(f64 limit);
  void Sort();

  // These need the events sorted, and the first two a record that is not planar.
  f32 First() const;
  f32 Last() const;
  // Offers `best` a split at each event, from the lowest, with its raw cost.
  void Sweep(SplitCandidate& best) const;

 private:
  size_t Count() const { return starts_.size() + ends_.size() + planars_.size(); }
  void Clear() { starts_ = ends_ = planars_ = {}; }
  void PruneByBins(f64 limit, f64 slack);

  AxisCost cost_;
  std::span<f32> starts_, ends_, planars_;
  u32* scratch_;
  // The children's counts for a split before the first event that is left.
  i32 lowerCount_ = 0, upperCount_;
  // The sweep goes no further than the last end; without ends, it stops at the first event.
  f32 sweepStart_, sweepEnd_;
  f32 lowestPlanar_ = INFINITY, highestPlanar_ = -INFINITY;
  f64 leastCost_;  // No event costs less.
};

}  // namespace vesk
