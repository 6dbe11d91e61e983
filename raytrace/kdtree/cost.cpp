#include "raytrace/kdtree/cost.h"

#include <cfloat>

#include "frame/arrays.h"
#include "raytrace/kdtree/node.h"
#include "raytrace/kdtree/radix_sort.h"

namespace vesk {
namespace {

constexpr f64 kThresholdScale = 0.5057569742202759;
constexpr f64 kThresholdFloor = 1e-5F;
constexpr f64 kFlatExtent = 1e-5F;
constexpr f64 kAreaFloor = 1e-9;
constexpr f64 kEmptyFraction = 0.1F;
constexpr f64 kEmptyBonus = 0.7F;
constexpr i32 kLargestQuicksort = 320;

SplitCandidate EvaluateAxis(Records records, const Box& box, int axis, f64 leafCost, const SortArrays& arrays) {
  SplitCandidate best = {leafCost, axis, 0, 0, 0, 0};
  const f64 lo = box.lo[axis], hi = box.hi[axis];
  if (!(hi - lo > kFlatExtent)) return best;
  f32 *starts = arrays.starts.get(), *ends = arrays.ends.get(), *planars = arrays.planars.get();
  i32 n = 0, np = 0;
  for (const KDTreeBuildTriangle& record : records) {
    if (record.IsPlanar(axis)) {
      planars[np++] = record.extent.lo[axis];
    } else {
      starts[n] = record.extent.lo[axis];
      ends[n++] = record.extent.hi[axis];
    }
  }
  for (f32* list : {starts, ends}) {
    if (n > kLargestQuicksort) {
      RadixSort_32f(list, arrays.scratch.get(), n);
    } else {
      SortAscend_32f_I(list, n);
    }
  }
  SortAscend_32f_I(planars, np);

  const f64 e1 = box.Extent((axis + 1) % kAxes), e2 = box.Extent((axis + 2) % kAxes);
  if (!(e1 > kFlatExtent) && !(e2 > kFlatExtent)) return best;
  const f64 area = e1 * e2, girth = e1 + e2, r = area >= kAreaFloor ? area / girth : 0;
  const f64 tenth = (hi - lo) * kEmptyFraction;
  f32 first = n > 0 ? starts[0] : box.lo[axis], last = n > 0 ? ends[n - 1] : box.hi[axis];
  if (np > 0 && planars[0] < first) first = planars[0];
  if (np > 0 && planars[np - 1] > last) last = planars[np - 1];
  const i32 total = n + np;

  best.cost = DBL_MAX;
  const auto consider = [&](f64 cost, f32 split, i32 lower, i32 upper, int side) {
    if (cost < best.cost) best = {cost, axis, split, lower, upper, side};
  };
  const bool lowCut = tenth<first - lo, highCut = hi - last> RoundToFloat(tenth);
  if (lowCut) consider((hi - first + r) * total, first, 0, total, kUpper);
  if (highCut) consider((last - lo + r) * total, last, total, 0, kLower);
  if (lowCut || highCut) {
    best.cost = girth * kEmptyBonus * best.cost;
    return best;
  }

  const auto cost = [&](f64 m, i32 lower, i32 upper) { return lower * (m - lo + r) + upper * (hi - m + r); };
  if (np > 0 && planars[0] == lo) {
    const i32 k = static_cast<i32>(std::count(planars, planars + np, lo));
    consider(cost(lo, k, total - k) * kEmptyBonus, box.lo[axis], k, total - k, kLower);
  }
  if (np > 0 && planars[np - 1] == hi) {
    const i32 k = static_cast<i32>(std::count(planars, planars + np, hi));
    consider(cost(hi, total - k, k) * kEmptyBonus, box.hi[axis], total - k, k, kUpper);
  }
  i32 s = 0, e = 0, p = 0;
  do {
    f32 m = s < n ? starts[s] : e < n ? ends[e] : planars[p];
    if (e < n && ends[e] < m) m = ends[e];
    if (p < np && planars[p] < m) m = planars[p];
    while (e < n && ends[e] <= m) ++e;
    const i32 lower = s + p, upper = total - e - p;
    consider(cost(m, lower, upper), m, lower, upper, kUpper);
    i32 k = 0;
    for (; p < np && planars[p] == m; ++p) ++k;
    if (k > 0) consider(cost(m, lower + k, upper - k), m, lower + k, upper - k, kLower);
    while (s < n && starts[s] <= m) ++s;
  } while (e < n);
  best.cost *= girth;
  return best;
}

}  // namespace

std::optional<SplitCandidate> FindSplit(Records records, const Box& box, f32 quality, const SortArrays& arrays) {
  const f64 count = static_cast<f64>(records.size());
  const f64 dx = box.Extent(kX), dy = box.Extent(kY), dz = box.Extent(kZ);
  const f64 leafCost = count * ((dy + dz) * dx + dy * dz);
  const f64 threshold = std::max((10.0 - 9.0 * quality) * kThresholdScale * leafCost, kThresholdFloor);
  if (!(threshold <= DBL_MAX)) return std::nullopt;

  SplitCandidate best = EvaluateAxis(records, box, kX, leafCost, arrays);
  for (int axis : {kY, kZ}) {
    const SplitCandidate candidate = EvaluateAxis(records, box, axis, leafCost, arrays);
    if (!(candidate.cost > best.cost)) best = candidate;
  }
  if (threshold < count * (leafCost - best.cost)) return best;
  return std::nullopt;
}

}  // namespace vesk
