#include "raytrace/kdtree/cost.h"

namespace vesk {
namespace {

// The least gain for which a node is split.
constexpr f64 kThresholdFloor = 1e-5F;
// An extent up to this counts as none, and so does a cross-section below the area.
constexpr f64 kFlatExtent = 1e-5F;
constexpr f64 kAreaFloor = 1e-9;
// A gap of more than this fraction of the box is cut off. Such a cut, like one in a face of the box, gets the bonus.
constexpr f64 kEmptyFraction = 0.1F;
constexpr f64 kEmptyBonus = 0.7F;

// The gain that a split must bring, as a multiple of the leaf's cost.
f64 QualityFactor(f64 quality) { return (10.0 - 9.0 * quality) * 0.5057569742202759; }

// Nothing if the box is too flat to be split along the axis.
std::optional<AxisCost> CostAlong(const Box& box, int axis) {
  const Vec3d size = box.Size();
  const f64 e1 = size[(axis + 1) % kAxes], e2 = size[(axis + 2) % kAxes];
  if (size[axis] <= kFlatExtent || (e1 <= kFlatExtent && e2 <= kFlatExtent)) return std::nullopt;
  const f64 area = e1 * e2, girth = e1 + e2;
  return AxisCost{axis, box.lo[axis], box.hi[axis], girth, area >= kAreaFloor ? area / girth : 0};
}

// The candidates of one node. Its box and its records are finite.
class SplitSearch {
 public:
  SplitSearch(Records records, const Box& box, const SortArrays& arrays)
      : records_(records),
        count_(static_cast<i32>(records.size())),
        box_(box),
        occupied_(records[0].extent),
        arrays_(arrays) {
    for (const KDTreeBuildTriangle& record : records) occupied_.Include(record.extent);
  }

  // Then no cost is negative, which all pruning relies on. Only the rounding of clipped vertices can break it.
  bool RecordsLieInBox() const { return box_.Contains(occupied_); }

  // The cheapest candidate of all axes, if it costs no more than `limit`; otherwise any that costs more.
  SplitCandidate Cheapest(f64 limit) const {
    SplitCandidate best;
    // Of equal costs the later axis wins.
    const auto take = [&](const SplitCandidate& candidate) {
      if (candidate.cost < best.cost || (candidate.cost == best.cost && candidate.axis > best.axis)) best = candidate;
    };
    // What is cheap to find or likely to win comes first, so that more of the rest can be pruned.
    AxisCost toSweep[kAxes];
    int sweeps = 0;
    const int longest = DominantAxis(box_.Size());
    for (int turn = 0; turn < kAxes; ++turn) {
      const std::optional<AxisCost> cost = CostAlong(box_, (longest + turn) % kAxes);
      if (!cost) continue;
      if (const auto cut = EmptySpaceCut(*cost, occupied_.lo[cost->axis], occupied_.hi[cost->axis])) {
        take(*cut);
      } else {
        toSweep[sweeps++] = *cost;
      }
    }
    for (const AxisCost& cost : std::span(toSweep, sweeps)) {
      Events events(records_, cost, arrays_);
      if (RecordsLieInBox()) events.Prune(std::min(limit, best.cost) / cost.girth);
      events.Sort();
      take(FaceCutOrSweep(cost, events));
    }
    return best;
  }

  // The axis's candidate again, from all its events in sorted order. That order decides the sign of a split at zero.
  SplitCandidate Unpruned(int axis) const {
    const AxisCost cost = *CostAlong(box_, axis);
    Events events(records_, cost, arrays_);
    events.Sort();
    const auto cut = AllPlanar(axis) ? std::nullopt : EmptySpaceCut(cost, events.First(), events.Last());
    return cut ? *cut : FaceCutOrSweep(cost, events);
  }

 private:
  bool AllPlanar(int axis) const {
    return std::all_of(records_.begin(), records_.end(), [=](const auto& record) { return record.IsPlanar(axis); });
  }

  i32 CountPlanarAt(int axis, f32 position) const {
    i32 count = 0;
    for (const KDTreeBuildTriangle& record : records_)
      count += Both(record.IsPlanar(axis), record.extent.lo[axis] == position);
    return count;
  }

  // Cuts off a wide gap before `first` or after `last`. An axis that has one offers nothing else.
  std::optional<SplitCandidate> EmptySpaceCut(const AxisCost& cost, f32 first, f32 last) const {
    const f64 wide = (cost.hi - cost.lo) * kEmptyFraction;
    const bool below = first - cost.lo > wide, above = cost.hi - last > RoundToFloat(wide);
    if ((!below && !above) || AllPlanar(cost.axis)) return std::nullopt;
    SplitCandidate cut;
    if (below) cut.Consider(cost.At(first, 0, count_, kUpper));
    if (above) cut.Consider(cost.At(last, count_, 0, kLower));
    cut.cost *= cost.girth * kEmptyBonus;
    return cut;
  }

  // Parts the records that lie in a face of the box from the others, or splits at an event.
  SplitCandidate FaceCutOrSweep(const AxisCost& cost, const Events& events) const {
    const f32 lo = box_.lo[cost.axis], hi = box_.hi[cost.axis];
    SplitCandidate best;
    const auto considerFace = [&](SplitCandidate cut) {
      cut.cost *= kEmptyBonus;
      best.Consider(cut);
    };
    // Rounding can leave a clipped record a hair beyond the face. The cut would then part it too, against the plan.
    if (events.LowestPlanar() == lo && occupied_.lo[cost.axis] == lo) {
      const i32 inFace = CountPlanarAt(cost.axis, lo);
      considerFace(cost.At(lo, inFace, count_ - inFace, kLower));
    }
    if (events.HighestPlanar() == hi && occupied_.hi[cost.axis] == hi) {
      const i32 inFace = CountPlanarAt(cost.axis, hi);
      considerFace(cost.At(hi, count_ - inFace, inFace, kUpper));
    }
    events.Sweep(best);
    best.cost *= cost.girth;
    return best;
  }

  Records records_;
  i32 count_;
  Box box_, occupied_;
  const SortArrays& arrays_;
};

}  // namespace

std::optional<SplitCandidate> FindSplit(Records records, const Box& box, f32 quality, const SortArrays& arrays) {
  const f64 count = static_cast<f64>(records.size());
  const Vec3d size = box.Size();
  // The cost of a node is its count times half its surface area.
  const f64 leafCost = count * ((size[kY] + size[kZ]) * size[kX] + size[kY] * size[kZ]);
  const f64 threshold = std::max(QualityFactor(quality) * leafCost, kThresholdFloor);
  const auto gains = [&](f64 cost) { return threshold < count * (leafCost - cost); };
  if (!std::isfinite(leafCost)) return std::nullopt;

  const SplitSearch search(records, box, arrays);
  if (search.RecordsLieInBox() && !gains(0)) return std::nullopt;
  const SplitCandidate best = search.Cheapest(leafCost - threshold / count);
  if (!gains(best.cost)) return std::nullopt;
  return best.split == 0 ? search.Unpruned(best.axis) : best;
}

}  // namespace vesk
