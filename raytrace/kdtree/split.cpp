/*
 * Turns the records of one node at a time into a leaf or two children, in a loop with its own
 * stack instead of recursion. A split writes the upper records over the current ones and goes on
 * with them, while the lower ones wait on the record stack. After a leaf, the latest waiting list
 * is copied down into the root's array and both stacks are cut back, so pending items must be
 * resumed last in, first out.
 */
#include "raytrace/kdtree/split.h"

#include "raytrace/kdtree/clip.h"
#include "raytrace/kdtree/cost.h"
#include "raytrace/kdtree/node.h"

namespace vesk {
namespace {

struct WorkItem {
  KDTreeBuildNode* node;
  Records records;
  Box box;
  i32 depth;
};

// A lower child that waits. Its records begin at the record stack's mark.
struct PendingItem {
  WorkItem item;
  Vec3<f32>* vertexMark;
};

// Works depth first, the upper child before the lower. The current node's records always lie in the root's array.
class Splitter {
 public:
  Splitter(KDTreeBuildState& state, BuildTree& tree, const WorkItem& root)
      : state_(state), tree_(tree), current_(root) {}

  VeskStatus Run(SplitLimits limits) {
    for (;;) {
      const std::optional<SplitCandidate> candidate =
          current_.depth < limits.maxDepth ? FindSplit(current_.records, current_.box, limits.quality, state_.sorting)
                                           : std::nullopt;
      const VeskStatus status = candidate ? Split(*candidate) : MakeLeaf();
      if (status != StatusOk) return status;
      if (candidate) continue;
      if (pendingCount_ == 0) return StatusOk;
      Resume(pending_[--pendingCount_]);
    }
  }

 private:
  VeskStatus MakeLeaf() {
    const i32 count = static_cast<i32>(current_.records.size());
    i32* index = tree_.indices.Take(count);
    if (index == nullptr) return state_.budget.Status();
    current_.node->count = count;
    current_.node->indices = index;
    for (const KDTreeBuildTriangle& record : current_.records) {
      *index++ = record.triangle;
      state_.vertexArrays.Return(record.vertices, record.vertexCount);
    }
    return StatusOk;
  }

  void Resume(const PendingItem& pending) {
    const Records waiting = pending.item.records;
    // Must be taken before current_ is replaced, as the pending records point into the stack. With
    // 10 root records at places 0 to 9 and 4 waiting at 10 to 13, the 4 go to places 0 to 3 and
    // the top returns to 10.
    const Records records(current_.records.data(), waiting.size());
    std::copy(waiting.begin(), waiting.end(), records.begin());
    current_ = pending.item;
    current_.records = records;
    state_.records.CutBack(waiting.data());
    state_.vertices.CutBack(pending.vertexMark);
  }

  // Makes the current node an inner node and moves on to a child.
  VeskStatus Split(const SplitCandidate& candidate) {
    KDTreeBuildNode* children = tree_.nodes.Take(2);
    if (children == nullptr) return state_.budget.Status();
    std::uninitialized_value_construct_n(children, 2);
    current_.node->type = candidate.axis;
    current_.node->split = candidate.split;
    current_.node->children = children;

    WorkItem lower = {children + kLower, current_.records, current_.box, current_.depth + 1};
    WorkItem upper = {children + kUpper, current_.records, current_.box, current_.depth + 1};
    lower.box.hi[candidate.axis] = upper.box.lo[candidate.axis] = candidate.split;
    // The other child stays the empty leaf it was constructed as, and no record moves. FindSplit
    // is thus never given an empty list.
    if (candidate.lowerCount == 0 || candidate.upperCount == 0) {
      current_ = candidate.lowerCount == 0 ? upper : lower;
      return StatusOk;
    }

    // The stack must have room for both lists, though the upper one can be written over the node's own.
    KDTreeBuildTriangle* lowerArray = state_.records.Take(candidate.lowerCount + candidate.upperCount);
    if (lowerArray == nullptr) return state_.budget.Status();
    state_.records.CutBack(lowerArray + candidate.lowerCount);
    lower.records = Records(lowerArray, candidate.lowerCount);
    upper.records = current_.records.first(candidate.upperCount);
    const VeskStatus status = Partition(candidate, lowerArray);
    // The mark is read after Partition, because the lower polygons may refer to vertices that
    // clipping has just pushed, and these must outlast the work on the upper child.
    pending_[pendingCount_++] = {lower, state_.vertices.Top()};
    current_ = upper;
    return status;
  }

  // Keeps the records' order. A wrong plan overruns nothing: the count of the lower list is checked as it grows.
  VeskStatus Partition(const SplitCandidate& plan, KDTreeBuildTriangle* lower) {
    KDTreeBuildTriangle* const lowerEnd = lower + plan.lowerCount;
    KDTreeBuildTriangle* upper = current_.records.data();
    KDTreeBuildTriangle* const upperEnd = upper + plan.upperCount;
    for (const KDTreeBuildTriangle& record : current_.records) {
      const f32 lo = record.extent.lo[plan.axis], hi = record.extent.hi[plan.axis];
      // With the split at 2, an extent from 1 to 3 is cut, 1 to 2 goes to the lower child, 2 to 3
      // to the upper one, and 2 to 2 to planarSide.
      if (lo < plan.split && plan.split < hi) {
        // The upper output can be the very record being read, as it is for the first one, so the
        // clip must not overwrite it too early.
        const VeskStatus status = KDTreeClipPolygon(record, *lower++, *upper++, plan.split, plan.axis, state_);
        if (status != StatusOk) return status;
      } else if (lo < plan.split || (hi == plan.split && plan.planarSide == kLower)) {
        *lower++ = record;
      } else {
        *upper++ = record;
      }
      // The one record too many lies in the room taken for the upper list, which has at least one
      // place here.
      if (lower > lowerEnd) return StatusInternalError;
    }
    return lower == lowerEnd && upper == upperEnd ? StatusOk : StatusInternalError;
  }

  KDTreeBuildState& state_;
  BuildTree& tree_;
  WorkItem current_;
  // At most one item waits for each inner node above the current one, so maxDepth must not exceed
  // kMaxTreeDepth.
  PendingItem pending_[kMaxTreeDepth];
  int pendingCount_ = 0;
};

}  // namespace

VeskStatus KDTreeSplitSAH(KDTreeBuildState& state, BuildTree& tree, Records records, const Box& box,
                          SplitLimits limits) {
  return Splitter(state, tree, {&tree.root, records, box, 0}).Run(limits);
}

}  // namespace vesk
