#include "raytrace/kdtree/state.h"

namespace vesk {
namespace {

// In bytes, as the budget is charged.
constexpr i64 kStateCharge = 204;
constexpr i64 kSortingPerTriangle = 16;
constexpr i64 kRecordStackPerTriangle = 36;
constexpr i64 kVertexStackPerVertex = 48;
constexpr i64 kNeedPerVertex = 12;
// The fixed part of the least budget that the header states. It covers the state and the least block of each of the
// two stacks, and 40 bytes more, the charge of two chunk descriptors, which no stack takes: only chunk pools charge it.
constexpr i64 kBaseNeed = kStateCharge + 2 * (kChunkBytes + kChunkDescriptorCharge);
static_assert(kBaseNeed == 0x20000F4);

SortArrays AllocateSortArrays(Budget& budget, i32 count) {
  if (count == 0) return {};
  budget.Charge(kSortingPerTriangle * count);
  return {Block<f32>(budget.Allocate<f32>(count)), Block<f32>(budget.Allocate<f32>(count)),
          Block<f32>(budget.Allocate<f32>(count)), Block<u32>(budget.Allocate<u32>(count))};
}

}  // namespace

i64 KDTreeBuildState::FixedNeed(i32 vertexCount, i32 triangleCount) {
  return kNeedPerVertex * vertexCount + (kSortingPerTriangle + kRecordStackPerTriangle) * triangleCount + kBaseNeed;
}

KDTreeBuildState::KDTreeBuildState(Budget& buildBudget, i32 vertexCount, i32 triangleCount)
    : budget(buildBudget),
      sorting(AllocateSortArrays(budget, triangleCount)),
      records(budget, kRecordStackPerTriangle * triangleCount),
      vertices(budget, kVertexStackPerVertex * vertexCount),
      vertexArrays(budget) {
  budget.Charge(kStateCharge);
}

}  // namespace vesk
