#include "raytrace/kdtree/sweep.h"

#include <numeric>

#include "frame/arrays.h"
#include "raytrace/kdtree/radix_sort.h"

namespace vesk {
namespace {

constexpr size_t kLargestQuicksort = 320;

// Fewer events are sorted faster than they are binned. These three change the speed, never the tree.
constexpr size_t kFewestEventsToBin = 24;
constexpr int kMaxBins = 256;
constexpr size_t kEventsPerBin = 3;

// Bounds on costs are trusted only beyond this fraction of the node's whole cost, far more than rounding can move them.
constexpr f64 kBoundSlack = 1e-9;

// Cuts an interval into equal bins, and counts the records that lie on either side of each edge between them.
class Histogram {
 public:
  Histogram(f64 from, f64 to, int bins) : bins_(bins), from_(from), width_((to - from) / bins), scale_(1 / width_) {
    std::fill_n(lower_, bins + 1, 0);
    std::fill_n(upper_, bins + 1, 0);
  }

  // Of two positions, the higher is never in the lower bin.
  int BinOf(f32 position) const { return std::min(static_cast<int>((position - from_) * scale_), bins_ - 1); }

  void AddStarts(std::span<const f32> positions) {
    for (const f32 position : positions) ++lower_[BinOf(position) + 1];
  }

  void AddEnds(std::span<const f32> positions) {
    for (const f32 position : positions) --upper_[BinOf(position) + 1];
  }

  // Once all is added, and before the rest is asked.
  void Accumulate(i32 records) {
    upper_[0] = records;
    for (i32* counts : {lower_, upper_}) std::partial_sum(counts, counts + bins_ + 1, counts);
  }

  i32 LowerCount(int edge) const { return lower_[edge]; }
  i32 UpperCount(int edge) const { return upper_[edge]; }

  // Between two events the cost is linear, so one of them costs no more than an edge that lies between them.
  f64 CostOfSomeEventAtMost(const AxisCost& cost) const {
    f64 least = DBL_MAX;
    for (int edge = 1; edge < bins_; ++edge) least = Min(least, cost.Raw(Edge(edge), lower_[edge], upper_[edge]));
    return least;
  }

  // Within a bin, neither child has fewer records than at the edge that is better for it.
  f64 CostInBinAtLeast(const AxisCost& cost, int bin) const {
    return Min(cost.Raw(Edge(bin), lower_[bin], upper_[bin + 1]),
               cost.Raw(Edge(bin + 1), lower_[bin], upper_[bin + 1]));
  }

 private:
  f64 Edge(int edge) const { return from_ + edge * width_; }

  int bins_;
  f64 from_, width_, scale_;
  i32 lower_[kMaxBins + 1], upper_[kMaxBins + 1];
};

// Keeps the order, and does not branch.
template <class Keep>
void Filter(std::span<f32>& list, Keep keep) {
  size_t kept = 0;
  for (const f32 position : list) {
    list[kept] = position;
    kept += keep(position);
  }
  list = list.first(kept);
}

}  // namespace

Events::Events(Records records, const AxisCost& cost, const SortArrays& arrays)
    : cost_(cost), scratch_(arrays.scratch.get()), upperCount_(static_cast<i32>(records.size())) {
  f32 *starts = arrays.starts.get(), *ends = arrays.ends.get(), *planars = arrays.planars.get();
  size_t spanning = 0, planar = 0;
  f32 first = INFINITY, lastEnd = -INFINITY;
  f64 lengths = 0;
  for (const KDTreeBuildTriangle& record : records) {
    const f32 lo = record.extent.lo[cost.axis], hi = record.extent.hi[cost.axis];
    first = Min(first, lo);
    // Wherever the split is, the record lies in a child at least this long.
    lengths += Min(hi - cost_.lo, cost_.hi - lo);
    if (lo == hi) {
      planars[planar++] = lo;
      lowestPlanar_ = Min(lowestPlanar_, lo);
      highestPlanar_ = Max(highestPlanar_, lo);
    } else {
      starts[spanning] = lo;
      ends[spanning++] = hi;
      lastEnd = Max(lastEnd, hi);
    }
  }
  starts_ = {starts, spanning};
  ends_ = {ends, spanning};
  planars_ = {planars, planar};
  sweepStart_ = first;
  sweepEnd_ = Max(first, lastEnd);
  leastCost_ = lengths + upperCount_ * cost.r;
}

void Events::Prune(f64 limit) {
  const f64 slack = kBoundSlack * upperCount_ * (cost_.hi - cost_.lo + cost_.r);
  if (leastCost_ > limit + slack) return Clear();
  Filter(planars_, [&](f32 position) { return position <= sweepEnd_; });
  if (Count() >= kFewestEventsToBin && sweepStart_ < sweepEnd_) PruneByBins(limit, slack);
}

void Events::PruneByBins(f64 limit, f64 slack) {
  const int bins = static_cast<int>(std::min<size_t>(Count() / kEventsPerBin, kMaxBins));
  Histogram histogram(sweepStart_, sweepEnd_, bins);
  for (const std::span<f32> list : {starts_, planars_}) histogram.AddStarts(list);
  for (const std::span<f32> list : {ends_, planars_}) histogram.AddEnds(list);
  histogram.Accumulate(upperCount_);

  const f64 hopeless = Min(limit, histogram.CostOfSomeEventAtMost(cost_)) + slack;
  int from = 0, to = bins;
  while (from < to && histogram.CostInBinAtLeast(cost_, from) > hopeless) ++from;
  while (from < to && histogram.CostInBinAtLeast(cost_, to - 1) > hopeless) --to;
  if (from == to) return Clear();

  lowerCount_ = histogram.LowerCount(from);
  upperCount_ = histogram.UpperCount(from);
  for (std::span<f32>* list : {&starts_, &ends_, &planars_}) {
    Filter(*list,
           [&](f32 position) { return Both(histogram.BinOf(position) >= from, histogram.BinOf(position) < to); });
  }
}

void Events::Sort() {
  for (const std::span<f32> list : {starts_, ends_}) {
    if (list.size() > kLargestQuicksort) {
      RadixSort_32f(list.data(), scratch_, static_cast<u32>(list.size()));
    } else if (!list.empty()) {
      SortAscend_32f_I(list.data(), static_cast<i32>(list.size()));
    }
  }
  if (!planars_.empty()) SortAscend_32f_I(planars_.data(), static_cast<i32>(planars_.size()));
}

f32 Events::First() const { return planars_.empty() ? starts_.front() : std::min(starts_.front(), planars_.front()); }

f32 Events::Last() const { return planars_.empty() ? ends_.back() : std::max(ends_.back(), planars_.back()); }

void Events::Sweep(SplitCandidate& best) const {
  const auto head = [](std::span<const f32> list, size_t i) { return i < list.size() ? list[i] : INFINITY; };
  // Passes the events at `position`, and counts them.
  const auto pass = [&](std::span<const f32> list, size_t& i, f32 position) {
    const size_t before = i;
    while (head(list, i) == position) ++i;
    return static_cast<i32>(i - before);
  };
  i32 lower = lowerCount_, upper = upperCount_;
  for (size_t start = 0, end = 0, planar = 0;;) {
    const f32 position = std::min({head(starts_, start), head(ends_, end), head(planars_, planar)});
    if (position > sweepEnd_) return;
    upper -= pass(ends_, end, position);
    best.Consider(cost_.At(position, lower, upper, kUpper));
    if (const i32 inPlane = pass(planars_, planar, position); inPlane > 0) {
      lower += inPlane;
      upper -= inPlane;
      best.Consider(cost_.At(position, lower, upper, kLower));
    }
    lower += pass(starts_, start, position);
  }
}

}  // namespace vesk
