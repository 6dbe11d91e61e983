// Builds a tree over a hostile mesh, traces hostile rays through it and shades what they hit.
#include <algorithm>
#include <utility>

#include "platform/zokcore.h"
#include "tests/fuzz/input.h"
#include "tests/support/scene.h"

namespace vesk::fuzz {
namespace {

using namespace test;

// Every SAH build takes the same few blocks of 16 MiB and more. Under the address sanitizer, getting them afresh would
// take a hundred times as long as the rest of a run, so this program's core library keeps them.
struct LargeBlock {
  void* address;
  i32 bytes;
  bool inUse;
};
// This lies below the 16 MiB of the smallest blocks worth keeping, so those are caught with a
// margin.
constexpr i32 kLargeBytes = 15 << 20;
std::vector<LargeBlock>& largeBlocks = *new std::vector<LargeBlock>;  // Outlives the leak check at exit.

extern "C" void* zokMalloc(i32 bytes) {
  if (bytes < kLargeBytes) return std::malloc(bytes);
  for (LargeBlock& block : largeBlocks) {
    // The size is tested first, so only a block of the right size is marked. One already in use
    // returns its old true, stays marked and is passed over.
    if (block.bytes == bytes && !std::exchange(block.inUse, true)) return block.address;
  }
  return largeBlocks.emplace_back(LargeBlock{std::malloc(bytes), bytes, true}).address;
}

// A large block is only marked as free and its memory stays for the next request of exactly that
// size. Addresses that are not in the list, null included, go to the ordinary free.
extern "C" void zokFree(void* address) {
  for (LargeBlock& block : largeBlocks) {
    if (block.address == address) return Require(std::exchange(block.inUse, false), "a block is released once");
  }
  std::free(address);
}

f32 Coordinate(Input& input) { return input.HostileReal<f32>(-2, 2); }

Point AnyPoint(Input& input) { return {Coordinate(input), Coordinate(input), Coordinate(input)}; }

// Up to four random vectors are overwritten by hostile ones, perhaps the same one twice. The count
// must be at least 1 for the index range to hold.
Vectors AnyVectors(Input& input, i32 count) {
  Vectors vectors = RandomVectors(count, 2, input.Int(0, 255));
  for (i32 i = input.Int(0, std::min(count, 4)); i > 0; --i) {
    const i32 at = input.Int(0, count - 1);
    vectors.Set(at, AnyPoint(input));
  }
  return vectors;
}

// Tame triangles, enough to be binned and radix sorted, and hostile ones that share vertices with them.
TestMesh AnyMesh(Input& input) {
  const i32 tame = input.OneIn(8) ? input.Int(0, 400) : input.Int(0, 12);
  TestMesh mesh = input.OneIn(2) ? Panels(tame / 2, 1) : Soup(tame, 0.3);
  // At least one triangle is added here, so the mesh has vertices for the indices drawn below and
  // a first triangle for Run to spoil.
  for (i32 i = input.Int(1, 12); i > 0; --i) mesh.Add({AnyPoint(input), AnyPoint(input), AnyPoint(input)});
  const auto vertex = [&] { return input.Int(0, mesh.VertexCount() - 1); };
  for (i32 i = input.Int(0, 12); i > 0; --i)
    mesh.triangles.insert(mesh.triangles.end(), {vertex(), vertex(), vertex(), 0});
  // With no spare capacity, a read past the last element leaves the heap block, where the address
  // sanitizer can see it.
  mesh.vertices.shrink_to_fit();
  mesh.triangles.shrink_to_fit();
  return mesh;
}

// A budget of at most 100 MiB bounds the size of the tree.
KDTreeBuildContext AnyBuild(Input& input, BoundBox& bounds) {
  // The upper corner is drawn the same way and negated, so the box can be inverted: two draws of
  // 0.25 give an axis from 0.25 to -0.25.
  const auto low = [&] { return input.HostileReal<f32>(-2, 0.25); };
  bounds = {low(), low(), low(), -low(), -low(), -low()};
  // The tame draw is always 0 and keeps the simple algorithm; a hostile one flips bits and can
  // name an algorithm that does not exist. The returned context points at the caller's bounds,
  // which must outlive it.
  return {input.OneIn(8) ? KDTreeAlgSimple ^ static_cast<u32>(input.HostileInt(0, 0)) : u32{KDTreeAlgSAH},
          input.HostileInt(0, 50), input.HostileReal<f32>(0, 1), std::min(input.HostileInt(81, 100), 100),
          input.OneIn(3) ? &bounds : nullptr};
}

// Later steps use the triangle numbers as indices into arrays of the mesh's size, so this has to
// pass before Shade runs. A miss is -1.
void CheckHits(const Hits& hits, const TestMesh& mesh) {
  for (size_t i = 0; i < hits.triangle.size(); ++i) {
    const i32 triangle = hits.triangle[i];
    Require(triangle >= -1 && triangle < mesh.TriangleCount(), "a hit names a triangle of the mesh");
    Require(triangle >= 0 ? hits.dist[i] >= 0 : hits.u[i] == Hits::kUnwritten, "a hit lies ahead; a miss is unwritten");
  }
}

// The results are not compared with anything; the calls only have to stay within their arrays.
// Their order matters, as most of them read what an earlier one wrote.
void Shade(Input& input, const TestMesh& mesh, const Vectors& rays, Hits& hits) {
  const i32 count = rays.Count();
  const Point light = AnyPoint(input);
  const Vectors points(count), normals(count), beams(count);
  std::vector<f32> faces(size_t{3} * mesh.TriangleCount()), facing(count), cosine(count), length(count);
  // The triangle numbers double as the mask, so the rays that missed carry -1.
  i32* mask = hits.triangle.data();
  veskTriangleNormal_32f(mesh.vertices.data(), mesh.triangles.data(), faces.data(), mesh.TriangleCount());
  veskSurfFlatNormal_32f(faces.data(), mask, normals, count);
  // This uses the flat normals, so it has to come before the smooth ones are written into the same
  // array.
  veskDot_32f_P3C1M(rays, normals, mask, facing.data(), count);
  veskSurfSmoothNormal_32f(mesh.vertices.data(), mesh.triangles.data(), mask, hits.Weights(), normals, count, 4);
  veskHitPoint3DEpsS0_32f_M(light.data(), rays, hits.dist.data(), mask, points, count, Coordinate(input));
  // The points are both the origins and the destination here, which exercises the call in place.
  veskHitPoint3DEpsM0_32f_M(points, rays, hits.dist.data(), mask, points, count, Coordinate(input));
  veskDotChangeNorm_32f_IM(rays, mask, normals, facing.data(), count);
  veskCastReflectionRay_32f(rays, mask, normals, beams, count);
  veskCastShadowSO_32f(light.data(), facing.data(), normals, points, mask, cosine.data(), beams, count);
  veskDistAttenuationSO_32f_M(light.data(), points, mask, length.data(), count);
  veskDiv_32f_C1IM(facing.data(), mask, cosine.data(), count);
  veskMul_32f_C1IM(length.data(), mask, cosine.data(), count);
  veskMul_32f_C1P3IM(cosine.data(), mask, beams, count);
  veskAddMulMul_32f_AC1P3IM(light.data(), cosine.data(), normals, mask, beams, count);
}

void Trace(Input& input, const TestMesh& mesh, const VeskIntersectContext& scene) {
  const ImageSize size = {input.Int(1, 9), input.Int(1, 9)};
  // A block has at most 81 rays, and with ten layers at most 810 hits.
  const i32 count = size.width * size.height, depth = input.Int(1, 10);
  const Point eye = AnyPoint(input);
  const f32 limit = input.OneIn(2) ? input.HostileReal<f32>(0, 4) : 1e30F;
  const Vectors origins = AnyVectors(input, count), rays = AnyVectors(input, count);
  if (input.OneIn(2)) {
    const Point axes[] = {AnyPoint(input), AnyPoint(input), AnyPoint(input)};
    // Tame draws already include -1 and 0 as block sizes, and the status is not looked at, so a
    // refusal does not end the run.
    const i32 block = input.HostileInt(-1, 1);
    veskCastEye_32f(axes[0].data(), axes[1].data(), axes[2].data(), block, block, size, rays, size);
  }

  // The limit is the starting distance of each ray, so a hostile one reaches the intersection code
  // through the hit arrays.
  Hits nearest(count, limit), own(count, limit), layers(static_cast<size_t>(count) * depth, limit);
  veskIntersectEyeSO_32f(eye.data(), rays, nearest.dist.data(), nearest.Weights(), nearest.triangle.data(), &scene,
                         size.width, size.height);
  veskIntersectMO_32f(origins, rays, own.dist.data(), own.Weights(), own.triangle.data(), &scene, size.width,
                      size.height);
  veskIntersectMultipleSO_32f(eye.data(), rays, layers.dist.data(), layers.Weights(), layers.triangle.data(),
                              size.width, size.height, depth, &scene);
  for (const Hits* hits : {&nearest, &own, &layers}) CheckHits(*hits, mesh);

  // The same rays in a block of another shape have other neighbours.
  Hits turned(count, limit);
  veskIntersectEyeSO_32f(eye.data(), rays, turned.dist.data(), turned.Weights(), turned.triangle.data(), &scene,
                         size.height, size.width);
  // Counted row by row, ray 3 is in the first row of a block 9 wide but in the second row of one 2
  // wide. Only the triangles are compared, not the distances or weights.
  Require(turned.triangle == nearest.triangle, "a ray's result does not depend on its neighbours");

  std::vector<i32> occluder(count);
  veskIntersectAnySO_32f(eye.data(), rays, occluder.data(), own.triangle.data(), size.width, size.height, &scene);
  Shade(input, mesh, rays, nearest);
}

void Run(Input input) {
  BoundBox bounds;
  const KDTreeBuildContext build = AnyBuild(input, bounds);
  TestMesh mesh = AnyMesh(input);
  if (build.algorithm == KDTreeAlgSAH && input.OneIn(32)) {
    // One of the first triangle's three indices becomes -1 or the vertex count, the nearest values
    // outside the valid range on either side.
    mesh.triangles[input.Int(0, 2)] = input.OneIn(2) ? -1 : mesh.VertexCount();
    const Tree tree(mesh, build);
    return Require(tree.status < 0 && tree.Unwritten(), "a bad index is refused");
  }

  Scene scene(mesh, build);
  Require(scene.tree.Unwritten() == (scene.tree.status != StatusOk), "only a build that succeeds writes");
  // The box is replaced after the build, so it need not match the tree that is traced.
  if (input.OneIn(8)) scene.box = bounds;
  if (scene.tree.status == StatusOk) Trace(input, mesh, scene.context);
}

}  // namespace
}  // namespace vesk::fuzz

extern "C" int LLVMFuzzerTestOneInput(const vesk::u8* data, size_t size) {
  vesk::fuzz::Run({data, size});
  // The scene and its tree are gone once Run returns. The list still points at its blocks, so a
  // leak check would not report one that was never released; this does.
  for (const auto& block : vesk::fuzz::largeBlocks) vesk::fuzz::Require(!block.inUse, "every block is released");
  return 0;
}
