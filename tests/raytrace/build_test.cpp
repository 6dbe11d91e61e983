// The tree builds, seen from outside: statuses and the bytes of the block.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>

#include "tests/support/scene.h"

namespace vesk::test {
namespace {

using Words = std::vector<u32>;

const Words kEmptyTree = {0xFFFFFFF0, 0, 0, 0};
// Quiet, signalling and negative.
const f32 kNaNs[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::signaling_NaN(),
                     -std::numeric_limits<f32>::quiet_NaN()};
const TestMesh kTwoApart = {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}}};

TEST(Build, ChecksItsArgumentsInOrder) {
  const f32* vertices = kTwoApart.vertices.data();
  const i32* triangles = kTwoApart.triangles.data();
  KDTreeNode* tree = nullptr;
  i32 bytes = 0;
  // Both algorithms, and one that is none, are checked alike up to the record.
  const KDTreeBuildContext sah = Sah(), unknown = {1, 51, 2, 0, nullptr};
  for (const KDTreeBuildContext* context : {&kOneLeaf, &sah, &unknown}) {
    EXPECT_EQ(veskKDTreeBuildAlloc(nullptr, vertices, triangles, -1, -1, &bytes, context), StatusNullPointer);
    EXPECT_EQ(veskKDTreeBuildAlloc(&tree, nullptr, triangles, -1, -1, &bytes, context), StatusNullPointer);
    EXPECT_EQ(veskKDTreeBuildAlloc(&tree, vertices, nullptr, -1, -1, &bytes, context), StatusNullPointer);
    EXPECT_EQ(veskKDTreeBuildAlloc(&tree, vertices, triangles, -1, -1, nullptr, context), StatusNullPointer);
    EXPECT_EQ(veskKDTreeBuildAlloc(&tree, vertices, triangles, -1, 2, &bytes, context), StatusBadSize);
    EXPECT_EQ(veskKDTreeBuildAlloc(&tree, vertices, triangles, 6, -1, &bytes, context), StatusBadSize);
  }
  EXPECT_EQ(veskKDTreeBuildAlloc(&tree, vertices, triangles, -1, 2, &bytes, nullptr), StatusBadSize);
  EXPECT_EQ(veskKDTreeBuildAlloc(&tree, vertices, triangles, 6, -1, &bytes, nullptr), StatusBadSize);
  EXPECT_EQ(veskKDTreeBuildAlloc(&tree, vertices, triangles, 6, 2, &bytes, nullptr), StatusNullPointer);

  // Sizes that would wrap in 32 bits.
  const KDTreeBuildContext generous = {KDTreeAlgSAH, 10, 1, 1 << 30, nullptr};
  EXPECT_EQ(veskKDTreeBuildAlloc(&tree, vertices, triangles, 6, 1 << 30, &bytes, &kOneLeaf), StatusNoMemory);
  EXPECT_EQ(veskKDTreeBuildAlloc(&tree, vertices, triangles, 6, 1 << 30, &bytes, &generous), StatusNoMemory);
  EXPECT_EQ(veskKDTreeBuildAlloc(&tree, vertices, triangles, 1 << 30, 2, &bytes, &generous), StatusNoMemory);
  EXPECT_TRUE(tree == nullptr && bytes == 0);

  const struct {
    KDTreeBuildContext context;
    VeskStatus expected;
  } cases[] = {
      {{1, 51, 2, 0, nullptr}, StatusBadArg},
      {{KDTreeAlgSimple, 51, 0, 0, nullptr}, StatusOutOfRange},
      {{KDTreeAlgSimple, -1, 0, 0, nullptr}, StatusOutOfRange},
      {{KDTreeAlgSimple, 50, 2, 0, nullptr}, StatusOk},
      {{KDTreeAlgSAH, 51, 1, 0, nullptr}, StatusOutOfRange},
      {{KDTreeAlgSAH, 50, -0.1F, 0, nullptr}, StatusOutOfRange},
      {{KDTreeAlgSAH, 50, 1.1F, 0, nullptr}, StatusOutOfRange},
      {{KDTreeAlgSAH, 50, std::nextafter(1.0F, 2.0F), 0, nullptr}, StatusOutOfRange},
      {{KDTreeAlgSAH, 50, -std::numeric_limits<f32>::denorm_min(), 0, nullptr}, StatusOutOfRange},
      {{KDTreeAlgSAH, 50, -0.0F, 81, nullptr}, StatusOk},
      {{KDTreeAlgSAH, -1, 1, 81, nullptr}, StatusOutOfRange},
      {{KDTreeAlgSAH, 50, 1, -1, nullptr}, StatusNoMemory},
      {{KDTreeAlgSAH, 50, 1, 32, nullptr}, StatusNoMemory},
      {{KDTreeAlgSAH, 50, 1, 33, nullptr}, StatusMemAlloc},
      {{KDTreeAlgSAH, 50, 1, 80, nullptr}, StatusMemAlloc},
      {{KDTreeAlgSAH, 50, 1, 81, nullptr}, StatusOk},
      {{KDTreeAlgSAH, 0, 0, 65, nullptr}, StatusOk},  // A root that stays a leaf needs no chunk of nodes.
      {{KDTreeAlgSAH, 50, 1, 4095, nullptr}, StatusOk},
      {{KDTreeAlgSAH, 50, 1, 4096, nullptr}, StatusOk},
      {{KDTreeAlgSAH, 50, NAN, 81, nullptr}, StatusOk},
      {{KDTreeAlgSAH, 50, kNaNs[1], 81, nullptr}, StatusOk},
      {{KDTreeAlgSAH, 50, kNaNs[2], 31, nullptr}, StatusNoMemory},
      {{KDTreeAlgSAH, 51, kNaNs[1], 31, nullptr}, StatusOutOfRange},
  };
  for (const auto& test : cases) {
    const Tree built(kTwoApart, test.context);
    EXPECT_EQ(built.status, test.expected) << &test - cases;
    EXPECT_EQ(built.Unwritten(), test.expected != StatusOk) << &test - cases;
  }
}

TEST(Build, OnlyTheSahBuildReadsTheIndices) {
  // Each corner of the first and the last triangle; six vertices.
  for (size_t at : {0, 1, 2, 4, 5, 6}) {
    for (i32 index : {-1, 6}) {
      TestMesh mesh = kTwoApart;
      mesh.triangles[at] = index;
      const Tree tree(mesh, Sah());
      EXPECT_EQ(tree.status, StatusBadSize) << at << ", " << index;
      EXPECT_TRUE(tree.Unwritten());
      EXPECT_EQ(Tree(mesh, kOneLeaf).Words(), (Words{0xFFFFFFF0, 2, 0, 0, 0, 1}));
    }
    for (i32 index : {0, 5}) {
      TestMesh mesh = kTwoApart;
      mesh.triangles[at] = index;
      EXPECT_EQ(Tree(mesh, Sah()).status, StatusOk) << at << ", " << index;
    }
  }
}

TEST(Build, StacksThatOverdrawTheBudgetLeaveNothingForChunks) {
  TestMesh mesh = kTwoApart;
  mesh.vertices.resize(size_t{3} * 700000);
  EXPECT_EQ(Tree(mesh, {KDTreeAlgSAH, 10, 1, 41, nullptr}).status, StatusMemAlloc);
}

TEST(Build, TheBudgetCoversFourArraysOfTheTriangles) {
  // A root that stays a leaf takes the state (204 bytes), four arrays of 4 bytes a triangle, the least block of each
  // stack (2^24 bytes) and two chunks (2^24 + 20 bytes each): for 100,000 triangles 68,709,108 bytes, 65.53 MiB.
  TestMesh mesh = {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}};
  while (mesh.TriangleCount() < 100000) mesh.AddTriangle(0, 1, 2);
  EXPECT_EQ(Tree(mesh, {KDTreeAlgSAH, 0, 0, 65, nullptr}).status, StatusMemAlloc);
  EXPECT_EQ(Tree(mesh, {KDTreeAlgSAH, 0, 0, 66, nullptr}).status, StatusOk);
}

TEST(Build, TheBudgetIsHeldToTheByte) {
  // 33 MiB is 34,603,008 bytes. The fixed need is 12 bytes a vertex, 52 a triangle and 33,554,676: exactly that for
  // 87,361 vertices. Past the fixed need, a mesh with triangles takes more chunks than such a budget holds.
  // With a root that stays a leaf, the build charges the state (204 bytes), 16 bytes a triangle, two stacks of 36
  // bytes a triangle and 48 a vertex, each rounded down to a multiple of 2^24 and 2^24 more, and two chunks of 2^24 +
  // 20 bytes: 68,157,428 bytes for 65,520 triangles, 12 less than 65 MiB, and a stack of four blocks for 2^20 vertices.
  const struct {
    i32 vertices, triangles, maxDepth, memoryMB;
    VeskStatus expected;
  } cases[] = {
      {87361, 0, 50, 33, StatusOk},
      {87362, 0, 50, 33, StatusNoMemory},
      {87344, 4, 50, 33, StatusNoMemory},
      {87343, 4, 50, 33, StatusMemAlloc},
      {3, 65520, 0, 65, StatusOk},
      {3, 65521, 0, 65, StatusMemAlloc},
      {(1 << 20) - 1, 1, 0, 96, StatusMemAlloc},
      {(1 << 20) - 1, 1, 0, 97, StatusOk},
      {1 << 20, 1, 0, 112, StatusMemAlloc},
      {1 << 20, 1, 0, 113, StatusOk},
  };
  for (const auto& test : cases) {
    const Tree tree(Degenerate(test.vertices, test.triangles),
                    {KDTreeAlgSAH, test.maxDepth, 1, test.memoryMB, nullptr});
    EXPECT_EQ(tree.status, test.expected) << &test - cases;
  }
}

TEST(Build, PoolsCanRunOutWhileTrianglesAreClipped) {
  // Each square is a triangle clipped to the unit square of the box, four new vertices. With six vertices the vertex
  // stack holds (2^24 - 1) / 12 = 1,398,101 new vertices: 349,525 squares and one vertex. An upright triangle crosses
  // their plane, z = 0, where the root is split once the empty space is cut off: two new vertices. 33 MiB is too little
  // for any chunk. The depth stops the build soon after what each row tests.
  const BoundBox bounds = {0, 0, -1, 1, 1, 1};
  const struct {
    i32 squares;
    bool upright;
    i32 maxDepth, memoryMB;
    VeskStatus expected;
  } cases[] = {
      {349525, false, 0, 1024, StatusOk}, {349526, false, 0, 1024, StatusMemAlloc},
      {349524, true, 3, 1024, StatusOk},  {349525, true, 3, 1024, StatusMemAlloc},
      {1, false, 0, 33, StatusMemAlloc},
  };
  for (const auto& test : cases) {
    TestMesh mesh;
    mesh.vertices = {-1, -1, 0, 4, -1, 0, -1, 4, 0, 0.4F, 0.5F, -0.5F, 0.6F, 0.5F, -0.5F, 0.5F, 0.5F, 0.5F};
    for (i32 i = 0; i < test.squares; ++i) mesh.AddTriangle(0, 1, 2);
    if (test.upright) mesh.AddTriangle(3, 4, 5);
    const Tree tree(mesh, {KDTreeAlgSAH, test.maxDepth, 1, test.memoryMB, &bounds});
    EXPECT_EQ(tree.status, test.expected) << &test - cases;
  }
}

// The axis and the split of the root, or nothing if it is a leaf.
std::optional<std::pair<u32, f32>> RootSplit(const Tree& tree) {
  const Words words = tree.Words();
  if (words.empty() || (words[0] & 0x80000000) != 0) return std::nullopt;
  return std::pair(words[0] & 3, std::bit_cast<f32>(words[1]));
}

// A triangle in the plane x = `at`, which covers the unit square of y and z, turned one way or the other.
Corners Across(f32 at, bool turned) {
  return turned ? Corners{{{at, 1, 1}, {at, 1, 0}, {at, 0, 1}}} : Corners{{{at, 0, 0}, {at, 1, 0}, {at, 0, 1}}};
}

// Two triangles, one at each end of x from 0 to `length`, each an eighth as long. Along `thin` they reach from
// `thinLo` to `thinHi`, and along the third axis not at all. The box is as flat as its thinner axis, and the triangles
// are only worth parting along x.
TestMesh TwoAlongX(f32 length, int thin, f32 thinLo, f32 thinHi) {
  const auto at = [&](f32 x, f32 across) {
    Point point = {x, 0, 0};
    point[thin] = across;
    return point;
  };
  const f32 eighth = length / 8;
  return {{{at(0, thinLo), at(eighth, thinLo), at(0, thinHi)}},
          {{at(length - eighth, thinLo), at(length, thinLo), at(length, thinHi)}}};
}

constexpr int kY = 1, kZ = 2;
constexpr f32 kFlat = 1e-5F;
// One unit of a double at kFlat: the box from +-2^-69 to kFlat is a unit shorter or longer.
const f32 kUnitAtFlat = std::ldexp(1.0F, -69);

TEST(Build, ABoxNoLongerThanTheFlatExtentIsNotSplitAlongIt) {
  const struct {
    TestMesh mesh;
    std::optional<std::pair<u32, f32>> root;
  } cases[] = {
      // Along the axis itself.
      {{Across(kUnitAtFlat, false), Across(kFlat, true)}, std::nullopt},
      {{Across(0, false), Across(kFlat, true)}, std::nullopt},
      {{Across(-kUnitAtFlat, false), Across(kFlat, true)}, std::pair(0, -kUnitAtFlat)},
      // Across it: flat on z, and the first of the other two axes (y) no longer than the flat extent, or flat on y and
      // the second (z) so.
      {TwoAlongX(1, kY, 0, kFlat), std::nullopt},
      {TwoAlongX(1, kY, -kUnitAtFlat, kFlat), std::pair(0, 0.125F)},
      {TwoAlongX(1, kZ, kUnitAtFlat, kFlat), std::nullopt},
      {TwoAlongX(1, kZ, 0, kFlat), std::nullopt},
      {TwoAlongX(1, kZ, -kUnitAtFlat, kFlat), std::pair(0, 0.125F)},
  };
  for (const auto& [mesh, root] : cases) {
    const Tree tree(mesh, Sah());
    ASSERT_EQ(tree.status, StatusOk);
    EXPECT_EQ(RootSplit(tree), root) << &mesh - &cases[0].mesh;
  }
}

TEST(Build, ANodeIsSplitOnlyIfItGainsMoreThanTheThreshold) {
  // Split at an eighth, the two triangles each lie in a child: the cost is half the leaf's, and the gain is the leaf's
  // cost, 2 * length * thickness, exactly. Quality q asks a gain above (10 - 9q) * 0.5057569742202759 times the
  // leaf's cost, and never one of 1e-5F or less: that is the gain for a length of 1e-5F * 2^14 and a thickness of
  // 2^-15.
  const f32 floorLength = kFlat * (1 << 14), thickness = std::ldexp(1.0F, -15);
  const struct {
    f32 length, thickness, quality;
    bool splits;
  } cases[] = {
      {1, 1, std::bit_cast<f32>(0x3F6433FF), false},  // (10 - 9q) * 0.5057569742202759 = 1 + 9.9e-8
      {1, 1, std::bit_cast<f32>(0x3F643400), true},   // 1 - 1.7e-7
      {floorLength, thickness, 1, false},
      {std::nextafter(floorLength, 1.0F), thickness, 1, true},
      {std::nextafter(floorLength, 0.0F), thickness, 0.9F, false},
      // A gain of 9.999999950381297e-06, above 1e-5F but not above 1e-5.
      {std::bit_cast<f32>(0x3E78C8B2), std::bit_cast<f32>(0x37ACA370), 1, true},
  };
  for (const auto& test : cases) {
    const Tree tree(TwoAlongX(test.length, kY, 0, test.thickness), Sah(test.quality));
    ASSERT_EQ(tree.status, StatusOk);
    EXPECT_EQ(RootSplit(tree).has_value(), test.splits) << &test - cases;
  }
}

TEST(Build, AGapWiderThanATenthOfTheBoxIsCutOff) {
  // Two triangles that reach across y and z, and along x from `first` to `last`; an unused vertex widens the box to
  // `lo` or `hi`. Without the cut of the gap the node stays a leaf. A gap before the triangles must exceed the tenth,
  // (hi - lo) * 0.1F, in double; a gap after them must exceed the tenth rounded to float.
  const auto gap = [](f32 lo, f32 first, f32 last, f32 hi) {
    TestMesh mesh;
    mesh.vertices = {first, 0, 0, last, 1, 0, last, 0, 1, lo, 0, 0, hi, 0, 0};
    mesh.AddTriangle(0, 1, 2);
    mesh.AddTriangle(0, 2, 1);
    return mesh;
  };
  const f32 tenth = 0.1F, unit = std::ldexp(1.0F, -56);  // One unit of a double at the tenth.
  const f32 aboveThreeTenths = 0.30000001192092896F;     // 3 * 0.1F = 0.30000000447034836 in double.
  const f32 nine = 0.8999999761581421F;                  // (0.1F + nine) * 0.1F rounds to 0.1F.
  const struct {
    TestMesh mesh;
    std::optional<std::pair<u32, f32>> root;
  } cases[] = {
      {gap(0, tenth, 1, 1), std::nullopt},
      {gap(-unit, tenth, 1, 1), std::pair(0, tenth)},
      {gap(0, aboveThreeTenths, 3, 3), std::pair(0, aboveThreeTenths)},
      {gap(0, std::nextafter(aboveThreeTenths, 0.0F), 3, 3), std::nullopt},
      {gap(-nine, -nine, 0, tenth), std::nullopt},
      {gap(-nine, -nine, -unit, tenth), std::pair(0, -unit)},
  };
  for (const auto& [mesh, root] : cases) {
    const Tree tree(mesh, Sah());
    ASSERT_EQ(tree.status, StatusOk);
    EXPECT_EQ(RootSplit(tree), root) << &mesh - &cases[0].mesh;
  }
}

TEST(Build, OfAxesThatTieTheLaterWins) {
  // The mesh is the same with x and z swapped, so that their cheapest splits, at 1, cost the same to the bit. The
  // longest axis, y, is searched first and z before x; z wins.
  const TestMesh mesh = {{{{0, 0, 0}, {1, 8, 0}, {0, 8, 1}}}, {{{6, 0, 6}, {5, 8, 6}, {6, 8, 5}}}};
  EXPECT_EQ(RootSplit(Tree(mesh, Sah())), std::pair(2U, 1.0F));
}

TEST(Build, ATriangleWithANaNIsAPointInTheLowestCornerOfTheRoot) {
  // Each corner of a triangle, the last corner in the mesh's last vertex. The first vertex, where the root's box
  // starts, is never NaN here.
  for (const auto& [triangle, corner] : {std::pair(5, 0), std::pair(17, 1), std::pair(39, 2)}) {
    for (int axis = 0; axis < 3; ++axis) {
      TestMesh mesh = Soup(40, 0.5);
      mesh.vertices[size_t{3} * (3 * triangle + corner) + axis] = NAN;
      // The root's box, which leaves NaN out.
      Point lowest = {INFINITY, INFINITY, INFINITY};
      for (size_t i = 0; i < mesh.vertices.size(); ++i) lowest[i % 3] = std::min(lowest[i % 3], mesh.vertices[i]);
      TestMesh point = mesh;
      point.vertices.insert(point.vertices.end(), lowest.begin(), lowest.end());
      for (int i = 0; i < 3; ++i) point.triangles[4 * triangle + i] = point.VertexCount() - 1;
      const Words expected = Tree(point, Sah()).Words();
      for (const f32 nan : kNaNs) {
        mesh.vertices[size_t{3} * (3 * triangle + corner) + axis] = nan;
        EXPECT_EQ(Tree(mesh, Sah()).Words(), expected) << triangle << ", " << corner << ", " << axis << ", " << nan;
      }
    }
  }
}

TEST(Build, ATriangleWithANaNIsNotClippedIntoTheBounds) {
  // Clipped to a box, it loses the corner and the points that come from it, and keeps too few to be a polygon: the
  // tree is that of the same mesh with the triangle outside the box.
  const BoundBox bounds = {-0.9F, -0.6F, -0.3F, 0.7F, 1.1F, 0.5F};
  for (const auto& [triangle, corner] : {std::pair(0, 0), std::pair(17, 1), std::pair(39, 2)}) {
    TestMesh outside = Soup(40, 0.5);
    for (size_t i = 0; i < 9; ++i) outside.vertices[size_t{9} * triangle + i] = 5;
    const Words expected = Tree(outside, Sah(1, 30, &bounds)).Words();
    for (int axis = 0; axis < 3; ++axis) {
      for (const f32 nan : kNaNs) {
        TestMesh mesh = Soup(40, 0.5);
        mesh.vertices[size_t{3} * (3 * triangle + corner) + axis] = nan;
        EXPECT_EQ(Tree(mesh, Sah(1, 30, &bounds)).Words(), expected) << triangle << ", " << corner << ", " << axis;
      }
    }
  }
}

TEST(Build, TheSweepSplitsAtItsLastEnd) {
  // 24 triangles that reach across y and z and along x from 0 to 15/16; an unused vertex makes the box 1 long. The gap
  // of 1/16 is no tenth, and the one split that gains is at the triangles' end: it costs 24 * (15/16 + 0.4) * 2.5 =
  // 80.25 against a leaf's 84 and gains 24 * 3.75, above the threshold of about half of 84. Its 48 events make 16 bins
  // of pruning from 0 to that end, which lies on the last edge.
  TestMesh mesh;
  mesh.vertices = {0, 0, 0, 0.9375F, 2, 0, 0, 2, 0.5F, 1, 0, 0};
  for (int i = 0; i < 24; ++i) mesh.AddTriangle(0, 1, 2);
  EXPECT_EQ(RootSplit(Tree(mesh, Sah())), std::pair(0U, 0.9375F));
}

TEST(Build, TrianglesInOnePlaneOfAThickerBox) {
  // 24 triangles in the plane z = 0, and an unused vertex at z = 1. The cut in the face z = 0 takes them all below.
  TestMesh mesh;
  mesh.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 24; ++i) mesh.AddTriangle(0, 1, 2);
  Words expected = {16 | 2, 0, 0, 0, 0xFFFFFFF0, 24, static_cast<u32>(-(128 - 24)), 0};
  for (u32 i = 0; i < 24; ++i) expected.push_back(i);
  EXPECT_EQ(Tree(mesh, Sah()).Words(), expected);

  // Two in the plane z = 0.5 of a box from 0 to 1 on every axis. The sweep's only event, their plane, cuts off the
  // empty half below them.
  TestMesh middle = {{{{0, 0, 0.5F}, {1, 0, 0.5F}, {0, 1, 0.5F}}}, {{{1, 1, 0.5F}, {1, 0, 0.5F}, {0, 1, 0.5F}}}};
  middle.vertices.insert(middle.vertices.end(), {0, 0, 0, 0, 0, 1});
  EXPECT_EQ(RootSplit(Tree(middle, Sah())), std::pair(2U, 0.5F));

  // In a face at zero, the cut takes the sign of the box's bound, which is that of the first vertex of the zeros: the
  // first +0 of the lower face, or the first -0 of the upper one, whatever the later vertices are.
  for (const f32 zero : {0.0F, -0.0F}) {
    TestMesh face;
    face.vertices = {0, 0.5F, zero, 2, 0.5F, -zero, 0, 3, -zero, 1, 1, std::signbit(zero) ? -0.75F : 0.75F};
    for (int i = 0; i < 24; ++i) face.AddTriangle(0, 1, 2);
    const Words words = Tree(face, Sah()).Words();
    ASSERT_GE(words.size(), 2U);
    EXPECT_EQ(words[0] & 3, 2U);
    EXPECT_EQ(words[1], std::bit_cast<u32>(zero)) << zero;
  }
}

TEST(Build, TreesOfOneLeaf) {
  const BoundBox elsewhere = {10, 10, 10, 11, 11, 11}, second = {4, 4, 4, 7, 7, 7}, touching = {1, -1, -1, 2, 2, 2};
  EXPECT_EQ(Tree(TestMesh(), kOneLeaf).Words(), kEmptyTree);
  EXPECT_EQ(Tree(TestMesh(), Sah()).Words(), kEmptyTree);
  EXPECT_EQ(Tree(kTwoApart, Sah(1, 30, &elsewhere)).Words(), kEmptyTree);
  EXPECT_EQ(Tree(kTwoApart, Sah(1, 30, &touching)).Words(), kEmptyTree);
  // An edge in the face x = 1 that reaches across y beyond the box: two vertices are left, and never grow again.
  const BoundBox unit = {0, 0, -1, 1, 1, 1};
  EXPECT_EQ(Tree(TestMesh{{{{1, -1, 0}, {1, 2, 0}, {3, 0, 0}}}}, Sah(1, 30, &unit)).Words(), kEmptyTree);
  EXPECT_EQ(Tree(kTwoApart, Sah(1, 0, &second)).Words(), (Words{0x80000001, 0x80000001, 0, 0}));
  EXPECT_EQ(Tree(Soup(1, 1), Sah()).Words(), (Words{0x80000000, 0x80000001, 0, 0}));
  EXPECT_EQ(Tree(Soup(4, 0.01), Sah(1, 0)).Words(), (Words{0xFFFFFFF0, 4, 0, 0, 0, 1, 2, 3}));
  EXPECT_EQ(Tree(kTwoApart, Sah(0)).Words(), (Words{0x80000001, 0x80000002, 0, 0}));
  // A NaN quality passes the checks and makes a NaN threshold, which no gain exceeds.
  EXPECT_EQ(Tree(kTwoApart, Sah(NAN)).Words(), (Words{0x80000001, 0x80000002, 0, 0}));
}

TEST(Build, TwoTrianglesAreSeparatedAndTrimmed) {
  const auto inner = [](u32 at, u32 pair, u32 axis, f32 split) {
    return Words{(pair - at) | axis, std::bit_cast<u32>(split)};
  };
  const auto empty = [](u32 at) { return Words{at - 112, 0}; };
  const auto leaf = [](u32 index) { return Words{0x80000000 | index, 0x80000001}; };
  Words expected;
  for (const Words& node : {inner(0, 16, 2, 0), Words{0, 0},           //
                            inner(16, 32, 1, 1), inner(24, 64, 2, 5),  //
                            inner(32, 48, 0, 1), empty(40),            //
                            leaf(0), empty(56),                        //
                            empty(64), inner(72, 80, 1, 5),            //
                            empty(80), inner(88, 96, 0, 5),            //
                            empty(96), leaf(1)}) {
    expected.insert(expected.end(), node.begin(), node.end());
  }
  EXPECT_EQ(Tree(kTwoApart, Sah()).Words(), expected);
}

// Moves each inner node's axis `turns` axes on, in the block from `at`.
void TurnAxes(Words& words, size_t at, int turns) {
  if ((words[at] & 0x80000000) != 0) return;
  words[at] = (words[at] & ~3U) | ((words[at] & 3) + turns) % 3;
  const size_t pair = at + (words[at] & ~7U) / 4;
  TurnAxes(words, pair, turns);
  TurnAxes(words, pair + 2, turns);
}

TEST(Build, TurningTheAxesTurnsTheTree) {
  // Every coordinate moves to the next axis, or the one after: each split moves with it, and nothing else changes.
  // The axes of the mesh differ in origin and length, and its triangles lie anywhere, so that no two costs tie.
  const f32 scale[] = {3, 0.5F, 1.25F}, shift[] = {7, -2, 0.375F};
  for (u64 seed = 1; seed <= 16; ++seed) {
    TestMesh mesh = Soup(200, 0.2, seed);
    for (size_t i = 0; i < mesh.vertices.size(); ++i) mesh.vertices[i] = mesh.vertices[i] * scale[i % 3] + shift[i % 3];
    const Words tree = Tree(mesh, Sah()).Words();
    for (int turns = 1; turns < 3; ++turns) {
      TestMesh turned = mesh;
      for (size_t i = 0; i < mesh.vertices.size(); ++i) turned.vertices[i - i % 3 + (i + turns) % 3] = mesh.vertices[i];
      Words expected = tree;
      TurnAxes(expected, 0, turns);
      ASSERT_EQ(Tree(turned, Sah()).Words(), expected) << seed << ", " << turns;
    }
  }
}

TEST(Build, NonFiniteCoordinatesEndInATree) {
  for (f32 bad : {NAN, INFINITY, -INFINITY, 3e38F}) {
    for (size_t at : {0, 1, 100, 104, 108}) {
      TestMesh mesh = Soup(40, 0.5);
      mesh.vertices[at] = bad;
      const BoundBox unit = {-1, -1, -1, 1, 1, 1}, odd = {-1, bad, -1, 1, 1, bad};
      for (const BoundBox* bounds : {&unit, &odd, static_cast<const BoundBox*>(nullptr)}) {
        EXPECT_EQ(Tree(mesh, Sah(1, 8, bounds)).status, StatusOk) << bad << " at " << at;
      }
    }
  }
  // A box that is not finite, because a vertex is infinite or the first one is NaN, makes the root a leaf of all.
  // The first vertex is NaN on each axis in turn.
  Words leaf = {0xFFFFFFF0, 40, 0, 0};
  for (u32 i = 0; i < 40; ++i) leaf.push_back(i);
  for (const auto& [bad, at] : {std::pair(NAN, 0), std::pair(kNaNs[1], 1), std::pair(kNaNs[2], 2),
                                std::pair(INFINITY, 100), std::pair(-INFINITY, 119), std::pair(INFINITY, 111)}) {
    TestMesh mesh = Soup(40, 0.5);
    mesh.vertices[at] = bad;
    EXPECT_EQ(Tree(mesh, Sah()).Words(), leaf) << bad << " at " << at;
  }
}

TEST(Build, BoundsThatAreNotFinite) {
  // A NaN bound keeps no vertex on its axis, nor any point between two. An infinite one that keeps everything makes
  // the root's box infinite, and the root a leaf of all; one that keeps nothing leaves the tree empty.
  const TestMesh mesh = Soup(40, 0.5);
  Words all = {0xFFFFFFF0, 40, 0, 0};
  for (u32 i = 0; i < 40; ++i) all.push_back(i);
  for (int field = 0; field < 6; ++field) {
    const bool lower = field < 3;
    const struct {
      f32 bound;
      const Words& expected;
    } cases[] = {{kNaNs[0], kEmptyTree},
                 {kNaNs[1], kEmptyTree},
                 {kNaNs[2], kEmptyTree},
                 {lower ? -INFINITY : INFINITY, all},
                 {lower ? INFINITY : -INFINITY, kEmptyTree}};
    for (const auto& [bound, expected] : cases) {
      std::array<f32, 6> box = {-2, -3, -4, 4, 3, 2};
      box[field] = bound;
      const BoundBox bounds = std::bit_cast<BoundBox>(box);
      EXPECT_EQ(Tree(mesh, Sah(1, 30, &bounds)).Words(), expected) << field << ", " << bound;
    }
  }
}

}  // namespace
}  // namespace vesk::test
