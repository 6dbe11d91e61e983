// The four intersection exports: their argument checks.
#include "raytrace/coherent.h"
#include "raytrace/kdtree/node.h"
#include "raytrace/scattered.h"

namespace vesk {
namespace {

// A tree without triangles needs no records.
bool LacksTree(const VeskIntersectContext* context) {
  // The order matters: context and root are tested before anything is read through them.
  return context == nullptr || context->root == nullptr || (context->accel == nullptr && !IsEmptyLeaf(context->root));
}

bool LacksTreeOrBox(const VeskIntersectContext* context) { return LacksTree(context) || context->bound == nullptr; }

}  // namespace
}  // namespace vesk

using namespace vesk;

// On entry dist holds how far each ray may reach. An empty image is no error: it returns StatusOk
// with the outputs untouched, even if context is null, but dir, dist and hit must be given all the
// same.
extern "C" VeskStatus veskIntersectEyeSO_32f(const f32 origin[3], const f32* const dir[3], f32* dist, f32* const hit[2],
                                             i32* trngl, const VeskIntersectContext* context, i32 width, i32 height) {
  if (AnyNull(dir, dist, hit)) return StatusNullPointer;
  if (width < 1 || height < 1) return StatusOk;
  // Planes(dir), hit[0] and hit[1] read through the outer pointers, so this test can only follow
  // the first one.
  if (AnyNull(origin, Planes(dir), hit[0], hit[1], trngl) || LacksTreeOrBox(context)) return StatusNullPointer;
  IntersectEye(*context, {Widen(origin), Planes(dir), {width, height}}, {dist, hit[0], hit[1], trngl});
  return StatusOk;
}

extern "C" VeskStatus veskIntersectMO_32f(const f32* const origin[3], const f32* const dir[3], f32* dist,
                                          f32* const hit[2], i32* trngl, const VeskIntersectContext* context, i32 width,
                                          i32 height) {
  if (AnyNull(origin, dir, dist)) return StatusNullPointer;
  if (width < 1 || height < 1) return StatusOk;
  // The elements of hit need a call of their own, because the arguments of AnyNull are evaluated
  // before it can report that hit itself is null.
  if (AnyNull(Planes(origin), Planes(dir), hit, trngl) || AnyNull(hit[0], hit[1]) || LacksTreeOrBox(context)) {
    return StatusNullPointer;
  }
  // Widening before the product keeps large images from overflowing 32 bits: 65536 x 65536 is 2^32
  // rays.
  IntersectScattered(*context, {Planes(origin), Planes(dir), ptrdiff_t{width} * height}, {dist, hit[0], hit[1], trngl});
  return StatusOk;
}

extern "C" VeskStatus veskIntersectAnySO_32f(const f32 origin[3], const f32* const dir[3], i32* occluder, i32* mask,
                                             i32 width, i32 height, const VeskIntersectContext* context) {
  if (AnyNull(dir, occluder, mask)) return StatusNullPointer;
  if (width < 1 || height < 1) return StatusOk;
  // The box is not required here, since shadow rays are walked over their own length and never
  // clipped to it.
  if (AnyNull(origin, Planes(dir)) || LacksTree(context)) return StatusNullPointer;
  IntersectAnyWorker_32f(*context, {Widen(origin), Planes(dir), {width, height}}, occluder, mask);
  return StatusOk;
}

// The arrays behind dist, hit and trngl hold width * height * depth entries, one whole image per
// layer. On entry only the first layer of dist is read as a limit.
extern "C" VeskStatus veskIntersectMultipleSO_32f(const f32 origin[3], const f32* const dir[3], f32* dist,
                                                  f32* const hit[2], i32* trngl, i32 width, i32 height, i32 depth,
                                                  const VeskIntersectContext* context) {
  if (AnyNull(dir, dist, hit)) return StatusNullPointer;
  if (width < 1 || height < 1 || depth < 1) return StatusOk;
  if (AnyNull(origin, Planes(dir), hit[0], hit[1], trngl) || LacksTreeOrBox(context)) return StatusNullPointer;
  IntersectMultiple(*context, {Widen(origin), Planes(dir), {width, height}}, {dist, hit[0], hit[1], trngl}, depth);
  return StatusOk;
}
