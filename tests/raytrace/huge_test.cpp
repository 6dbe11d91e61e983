// Builds of millions of triangles, at the budgets where each charge decides. Offsets beyond 2^31 elements or bytes:
// vertices, normals, normal indices and accelerator records far into arrays whose untouched pages take no memory; each
// result is compared with the same call on a small array. Blocks of eye rays more than 2^24 rows high or columns wide.
#include <gtest/gtest.h>

#include <bit>

#include "tests/support/scene.h"
#include "tests/support/sparse.h"

namespace vesk::test {
namespace {

TEST(HugeBuilds, EachChargeOfTheBudgetDecidesAtItsScale) {
  // A root that stays a leaf of T triangles of one vertex takes the state (204 bytes), four arrays of 4 bytes a
  // triangle, a record stack of 36 bytes a triangle rounded down to a multiple of 2^24 and 2^24 more, a vertex stack
  // of 2^24, and chunks of 2^24 + 20 bytes: one chunk holds (2^24 - 1) / 4 = 4,194,303 vertex pointers or indices,
  // three vertex pointers a triangle. A list of more indices than a chunk holds gets a block of its own, 4 bytes an
  // index and 20 more.
  //   1,000,000: 204 + 16,000,000 + 50,331,648 + 2^24 + 2 chunks (pointers, indices) = 116,663,540 bytes, 111.3 MiB.
  //   3,000,000: 204 + 48,000,000 + 117,440,512 + 2^24 + 3 chunks of pointers + 1 of indices = 249,326,876 bytes,
  //              237.8 MiB.
  //   5,000,000: 204 + 80,000,000 + 184,549,376 + 2^24 + 4 chunks of pointers + 20,000,020 bytes of indices
  //              = 368,435,760 bytes, 351.4 MiB.
  const struct { i32 triangles, memoryMB; } leastThatBuild[] = {{1000000, 112}, {3000000, 238}, {5000000, 352}};
  for (const auto& [triangles, memoryMB] : leastThatBuild) {
    const TestMesh mesh = Degenerate(3, triangles);
    EXPECT_EQ(Tree(mesh, {KDTreeAlgSAH, 0, 1, memoryMB - 1, nullptr}).status, StatusMemAlloc) << triangles;
    const Tree tree(mesh, {KDTreeAlgSAH, 0, 1, memoryMB, nullptr});
    EXPECT_EQ(tree.status, StatusOk) << triangles;
    EXPECT_EQ(tree.bytes, 16 + 4 * triangles) << triangles;
  }

  // Of 4,194,304 to 5,592,404 triangles, four chunks hold the pointers and the indices take a block of their own, the
  // fifth request: the charges of the state and of the five descriptors, 304 bytes, are a multiple of 16, and the
  // budget can end on the last byte of that block. With a record stack of 11 blocks (4,660,338 to 5,126,371
  // triangles), 20 bytes a triangle and 268,435,760 more fill 350 MiB exactly at 4,928,292 triangles.
  for (const auto& [triangles, expected] : {std::pair(4928292, StatusOk), std::pair(4928293, StatusMemAlloc)}) {
    EXPECT_EQ(Tree(Degenerate(3, triangles), {KDTreeAlgSAH, 0, 1, 350, nullptr}).status, expected) << triangles;
  }
}

// `large` triangles over the whole box, from its edge x = 0 to its far edge, then `thin` slivers a unit apart along x,
// next to the far edge (`thinAtTop`) or to the near one. Every piece of a large triangle along x reaches the far edge,
// so that every split along x clips all of them. On top, half of the large ones reach the near edge too, and no cut of
// empty space parts them from the slivers.
TestMesh LargeOverThin(i32 large, i32 thin, bool thinAtTop) {
  const f32 length = static_cast<f32>(thin), edge = thinAtTop ? 1.0F : 0.0F, hair = thinAtTop ? -1e-3F : 1e-3F;
  TestMesh mesh;
  mesh.vertices = {0, 1, 1, length, 1, 1, 0, 0, 0, length, 0, 0};
  for (i32 i = 0; i < large; ++i) thinAtTop&& i % 2 == 1 ? mesh.AddTriangle(2, 3, 1) : mesh.AddTriangle(0, 1, 2);
  for (i32 j = 0; j <= thin; ++j) {
    const f32 x = static_cast<f32>(j);
    mesh.vertices.insert(mesh.vertices.end(), {x, edge, edge, x + 0.5F, edge + hair, edge + hair});
  }
  for (i32 j = 0; j < thin; ++j) mesh.AddTriangle(4 + 2 * j, 6 + 2 * j, 5 + 2 * j);
  return mesh;
}

TEST(HugeBuilds, SplitsNeedRoomOnTheStacks) {
  // The record stack of 466,033 triangles is one block: 36 bytes a triangle is 12 bytes less than 2^24. It holds
  // (2^24 - 1) / 12 = 1,398,101 records. The root holds 466,033; its split at x = 83,017 clips the 300,000 large
  // triangles and needs room for 383,017 + 383,016 records, and keeps the lower list: 849,050 are taken. The upper
  // child's split along x clips them again and needs room for 341,508 + 341,508 more, where 549,051 are left. Along z,
  // the slivers at the near edge part from the large triangles unclipped, 83,016 + 300,000 records, which fit only
  // if the upper list of the root's split was not kept.
  // With 170,000 slivers the record stack has two blocks, and the vertex stack of 340,006 vertices still one, with
  // room for 1,398,101 vertices. Each split along x makes 600,000: 1,200,000 in the upper subtree, and again in the
  // lower one once the upper one's are released.
  const struct {
    i32 thin;
    bool thinAtTop;
    i32 maxDepth;
    VeskStatus expected;
  } cases[] = {
      {166033, true, 1, StatusOk},
      {166033, true, 2, StatusMemAlloc},
      {166033, false, 2, StatusOk},
      {170000, true, 2, StatusOk},
  };
  for (const auto& test : cases) {
    const TestMesh mesh = LargeOverThin(300000, test.thin, test.thinAtTop);
    EXPECT_EQ(Tree(mesh, Sah(1, test.maxDepth)).status, test.expected) << &test - cases;
  }
}

}  // namespace
}  // namespace vesk::test

#ifdef VESK_HAS_SPARSE_MEMORY

namespace vesk::test {
namespace {

// The first vertex or normal whose first float lies beyond 2^31 floats.
constexpr i64 kFar = (i64{1} << 31) / 3 + 1;

template <class T>
struct Huge {
  explicit Huge(i64 count) : bytes(count * sizeof(T)) {}
  T* data() const { return reinterpret_cast<T*>(bytes.data()); }
  SparseBytes bytes;
};

using AccelWords = std::array<u32, 10>;
using BoxBounds = std::array<f32, 6>;

const Corners kCorners = {{{0.5F, -1, 2}, {3, 0.25F, 1}, {-2, 1.5F, 0.125F}}};

TEST(HugeMeshes, FarVertices) {
  const TestMesh near = {kCorners};
  const Huge<f32> vertices(3 * (kFar + 3));
  for (int corner = 0; corner < 3; ++corner)
    std::copy_n(kCorners[corner].data(), 3, vertices.data() + 3 * (kFar + corner));
  const i32 far[] = {static_cast<i32>(kFar), static_cast<i32>(kFar + 1), static_cast<i32>(kFar + 2), 0};

  TriangleAccel accel[2];
  EXPECT_EQ(veskTriangleAccelInit(&accel[0], near.vertices.data(), near.triangles.data(), 1), StatusOk);
  EXPECT_EQ(veskTriangleAccelInit(&accel[1], vertices.data(), far, 1), StatusOk);
  EXPECT_EQ(std::bit_cast<AccelWords>(accel[1]), std::bit_cast<AccelWords>(accel[0]));

  f32 normals[2][3];
  EXPECT_EQ(veskTriangleNormal_32f(near.vertices.data(), near.triangles.data(), normals[0], 1), StatusOk);
  EXPECT_EQ(veskTriangleNormal_32f(vertices.data(), far, normals[1], 1), StatusOk);
  EXPECT_EQ(std::to_array(normals[1]), std::to_array(normals[0]));

  // Every vertex before the last three is at the origin.
  BoundBox box[2];
  std::vector<f32> small(12);
  std::copy_n(near.vertices.data(), 9, small.begin() + 3);
  EXPECT_EQ(veskSetBoundBox_32f(small.data(), 4, &box[0]), StatusOk);
  EXPECT_EQ(veskSetBoundBox_32f(vertices.data(), static_cast<i32>(kFar + 3), &box[1]), StatusOk);
  EXPECT_EQ(std::bit_cast<BoxBounds>(box[1]), std::bit_cast<BoxBounds>(box[0]));
}

TEST(HugeMeshes, FarNormals) {
  const f32 face[] = {0.6F, -0.8F, 0};
  const Huge<f32> faces(3 * (kFar + 1));
  std::copy_n(face, 3, faces.data() + 3 * kFar);
  const i32 ray = static_cast<i32>(kFar);
  const Vectors flat(1);
  EXPECT_EQ(veskSurfFlatNormal_32f(faces.data(), &ray, flat, 1), StatusOk);
  EXPECT_EQ(flat(0), (Point{0.6F, -0.8F, 0}));

  // Triangle 2^28 with a stride of 9 names its corner normals beyond 2^31 indices; those lie beyond 2^31 floats.
  constexpr i32 kTriangle = 1 << 28, kStride = 9;
  const Huge<i32> index(i64{kTriangle} * kStride + 3);
  const Huge<f32> corners(3 * (kFar + 3));
  const f32 cornerNormals[] = {0, 0, 2, 0, 3, 0, 4, 0, 0};
  for (int corner = 0; corner < 3; ++corner) {
    index.data()[i64{kTriangle} * kStride + corner] = static_cast<i32>(kFar + corner);
    std::copy_n(cornerNormals + 3 * corner, 3, corners.data() + 3 * (kFar + corner));
  }
  const f32 u = 0.25F, v = 0.5F;
  const f32* const weights[] = {&u, &v};
  const i32 small[] = {0, 1, 2}, first = 0;
  const Vectors smooth(2);
  f32* const* planes = smooth;
  f32* const second[] = {planes[0] + 1, planes[1] + 1, planes[2] + 1};
  EXPECT_EQ(veskSurfSmoothNormal_32f(cornerNormals, small, &first, weights, smooth, 1, 3), StatusOk);
  EXPECT_EQ(veskSurfSmoothNormal_32f(corners.data(), index.data(), &kTriangle, weights, second, 1, kStride), StatusOk);
  EXPECT_EQ(smooth(1), smooth(0));
  EXPECT_NE(smooth(0), Point{});
}

TEST(HugeMeshes, FarAcceleratorRecords) {
  // Record 2^26 starts beyond 2^31 bytes. The tree is one compact leaf that holds it.
  constexpr u32 kIndex = 1 << 26;
  const Scene near({kCorners}, kOneLeaf);
  const Huge<TriangleAccel> accel(kIndex + 1);
  accel.data()[kIndex] = near.accel[0];
  const KDTreeNode leaf = {0x80000000 | kIndex, 0x80000001};
  const VeskIntersectContext far = {&near.box, accel.data(), &leaf};

  const Point origin = {0.3F, 0.2F, 4};
  const Vectors rays = {{0.1F, 0.2F, -3}}, origins = {origin};
  const auto eye = [&](const VeskIntersectContext& scene) {
    Hits hits(1, 100);
    veskIntersectEyeSO_32f(origin.data(), rays, hits.dist.data(), hits.Weights(), hits.triangle.data(), &scene, 1, 1);
    return hits;
  };
  const Hits expected = eye(near.context), actual = eye(far);
  ASSERT_EQ(expected.triangle[0], 0);
  EXPECT_EQ(actual.triangle[0], static_cast<i32>(kIndex));
  EXPECT_EQ(actual.dist, expected.dist);
  EXPECT_EQ(actual.u, expected.u);

  Hits own(1, 100), layers(1, 100);
  veskIntersectMO_32f(origins, rays, own.dist.data(), own.Weights(), own.triangle.data(), &far, 1, 1);
  EXPECT_EQ(own.triangle[0], static_cast<i32>(kIndex));
  EXPECT_EQ(own.dist, expected.dist);
  veskIntersectMultipleSO_32f(origin.data(), rays, layers.dist.data(), layers.Weights(), layers.triangle.data(), 1, 1,
                              1, &far);
  EXPECT_EQ(layers.triangle[0], static_cast<i32>(kIndex));
  EXPECT_EQ(layers.dist, expected.dist);
  i32 occluder = 0, mask = 0;
  const Vectors shadow = {{0.2F, 0.4F, -6}};
  veskIntersectAnySO_32f(origin.data(), shadow, &occluder, &mask, 1, 1, &far);
  EXPECT_EQ(occluder, static_cast<i32>(kIndex));
}

// A block of eye rays more than 2^24 rows high, or columns wide: a row or column number that passed through a float
// would round 2^24 + 1 to 2^24. The corner takes 2^24 off, so that the last directions are small and exact.
TEST(HugeBlocks, EyeRaysCountRowsAndColumnsPast2To24) {
  constexpr i32 kLength = (1 << 24) + 2;
  const f32 right[] = {1, 0, 0}, down[] = {0, 1, 0}, none[] = {0, 0, 0};
  for (const bool alongRows : {true, false}) {
    const f32 corner[] = {alongRows ? 0.5F : -0x1p24F, alongRows ? -0x1p24F : 0.5F, 2};
    const Huge<f32> planes(3 * i64{kLength});
    f32* const dir[] = {planes.data(), planes.data() + kLength, planes.data() + 2 * i64{kLength}};
    const ImageSize block = alongRows ? ImageSize{1, kLength} : ImageSize{kLength, 1};
    ASSERT_EQ(veskCastEye_32f(corner, alongRows ? none : right, alongRows ? down : none, 0, 0, block, dir, block),
              StatusOk);
    const int axis = alongRows ? 1 : 0;
    for (const i32 last : {-1, 0, 1}) {
      const i64 at = kLength - 2 + last;
      EXPECT_EQ(dir[axis][at], static_cast<f32>(last)) << "along rows " << alongRows << ", at " << at;
      EXPECT_EQ(dir[1 - axis][at], 0.5F);
      EXPECT_EQ(dir[2][at], 2);
    }
  }
}

}  // namespace
}  // namespace vesk::test

#endif
