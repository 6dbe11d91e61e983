// The exports that make and release a KD-tree, and the course of the SAH build.
#include "raytrace/kdtree/clip.h"
#include "raytrace/kdtree/node.h"
#include "raytrace/kdtree/split.h"

namespace vesk {
namespace {

// Less than the minimum is refused with StatusNoMemory, while more than the maximum is quietly
// lowered to it.
constexpr i32 kMinMemoryMB = 32, kMaxMemoryMB = 4095;
// As an i64 it makes the budget a 64-bit product; in 32 bits 2048 MB would already overflow.
constexpr i64 kMiB = 1 << 20;

struct CountedMesh : Mesh {
  i32 vertexCount, triangleCount;
};

// With no vertices any triangle fails here, so a mesh that passes and has triangles also has a
// vertex 0 for ExactBox.
bool IndicesAreValid(const CountedMesh& mesh) {
  for (i32 triangle = 0; triangle < mesh.triangleCount; ++triangle) {
    for (int corner = 0; corner < kCorners; ++corner) {
      const i32 index = mesh.CornerIndex(triangle, corner);
      if (index < 0 || index >= mesh.vertexCount) return false;
    }
  }
  return true;
}

// Of all vertices, used or not. There is at least one.
Box ExactBox(const CountedMesh& mesh) {
  Box box = Box::Around(mesh.Vertex(0));
  box.Include(mesh.vertices, mesh.vertexCount);
  return box;
}

// All working memory but the tree's own is released on return, before the node block is allocated.
VeskStatus GrowTree(const CountedMesh& mesh, const KDTreeBuildContext& context, Budget& budget, BuildTree& tree) {
  KDTreeBuildState state(budget, mesh.vertexCount, mesh.triangleCount);
  // Without triangles the tree stays as BuildTree made it, and the caller packs that.
  if (budget.Status() != StatusOk || mesh.triangleCount == 0) return budget.Status();

  const bool bounded = context.bounds != nullptr;
  const Box box = bounded ? Box::Of(*context.bounds) : ExactBox(mesh);
  // The root's records are pushed one after another from here, so the old and the new top of the
  // stack delimit them.
  KDTreeBuildTriangle* first = state.records.Top();
  const VeskStatus status = (bounded ? KDTreeClipToBounds : RecordTriangles)(mesh, mesh.triangleCount, box, state);
  const Records records(first, state.records.Top());
  // If every triangle lies outside the given bounds there are no records, and StatusOk leads to
  // the same result as an empty mesh.
  if (status != StatusOk || records.empty()) return status;
  return KDTreeSplitSAH(state, tree, records, box, {context.quality, context.maxDepth});
}

VeskStatus KDTreeBuildSAH(const CountedMesh& mesh, const KDTreeBuildContext& context, TreeOutput output) {
  Budget budget(std::min(context.memoryMB, kMaxMemoryMB) * kMiB);
  // This comes before the scan of the indices, so a mesh that is too large for its budget is
  // turned down without reading it.
  if (!budget.Covers(KDTreeBuildState::FixedNeed(mesh.vertexCount, mesh.triangleCount))) return StatusNoMemory;
  if (!IndicesAreValid(mesh)) return StatusBadSize;

  BuildTree tree(budget);
  const VeskStatus status = GrowTree(mesh, context, budget, tree);
  // KDTreePack alone receives `output`, so if the build fails earlier the caller's tree and
  // treeBytes keep their values.
  return status == StatusOk ? KDTreePack(tree.root, output) : status;
}

}  // namespace
}  // namespace vesk

using namespace vesk;

// The order of the checks decides which status is returned when several apply: a negative count
// with a null context gives StatusBadSize.
extern "C" VeskStatus veskKDTreeBuildAlloc(KDTreeNode** tree, const f32* vertices, const i32* triangles,
                                           i32 vertexCount, i32 triangleCount, i32* treeBytes,
                                           const KDTreeBuildContext* context) {
  if (AnyNull(tree, vertices, triangles, treeBytes)) return StatusNullPointer;
  if (vertexCount < 0 || triangleCount < 0) return StatusBadSize;
  if (context == nullptr) return StatusNullPointer;
  if (context->algorithm != KDTreeAlgSimple && context->algorithm != KDTreeAlgSAH) return StatusBadArg;
  if (context->maxDepth < 0 || context->maxDepth > kMaxTreeDepth) return StatusOutOfRange;
  // The simple build takes neither quality nor memoryMB, so it leaves before they are checked and
  // accepts any values there.
  if (context->algorithm == KDTreeAlgSimple) return KDTreeBuildSimple(triangleCount, {tree, treeBytes});

  if (context->quality < 0 || context->quality > 1) return StatusOutOfRange;
  if (context->memoryMB < kMinMemoryMB) return StatusNoMemory;
  return KDTreeBuildSAH({{vertices, triangles}, vertexCount, triangleCount}, *context, {tree, treeBytes});
}

extern "C" void veskKDTreeFree(KDTreeNode* tree) { FreeBlock(tree); }
