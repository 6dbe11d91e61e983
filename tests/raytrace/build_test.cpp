// The tree builds, seen from outside: statuses and the bytes of the block.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "tests/support/scene.h"

namespace vesk::test {
namespace {

using Words = std::vector<u32>;

const Words kEmptyTree = {0xFFFFFFF0, 0, 0, 0};
const TestMesh kTwoApart = {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}}};

TEST(Build, ChecksItsArgumentsInOrder) {
  const f32* vertices = kTwoApart.vertices.data();
  const i32* triangles = kTwoApart.triangles.data();
  KDTreeNode* tree = nullptr;
  i32 bytes = 0;
  EXPECT_EQ(veskKDTreeBuildAlloc(nullptr, vertices, triangles, -1, 2, &bytes, &kOneLeaf), StatusNullPointer);
  EXPECT_EQ(veskKDTreeBuildAlloc(&tree, nullptr, triangles, -1, 2, &bytes, &kOneLeaf), StatusNullPointer);
  EXPECT_EQ(veskKDTreeBuildAlloc(&tree, vertices, nullptr, -1, 2, &bytes, &kOneLeaf), StatusNullPointer);
  EXPECT_EQ(veskKDTreeBuildAlloc(&tree, vertices, triangles, -1, 2, nullptr, &kOneLeaf), StatusNullPointer);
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
      {{KDTreeAlgSAH, 50, 1, -1, nullptr}, StatusNoMemory},
      {{KDTreeAlgSAH, 50, 1, 32, nullptr}, StatusNoMemory},
      {{KDTreeAlgSAH, 50, 1, 33, nullptr}, StatusMemAlloc},
      {{KDTreeAlgSAH, 50, 1, 80, nullptr}, StatusMemAlloc},
      {{KDTreeAlgSAH, 50, 1, 81, nullptr}, StatusOk},
      {{KDTreeAlgSAH, 0, 0, 65, nullptr}, StatusOk},  // A root that stays a leaf needs no chunk of nodes.
      {{KDTreeAlgSAH, 50, 1, 4096, nullptr}, StatusOk},
      {{KDTreeAlgSAH, 50, NAN, 81, nullptr}, StatusOk},
  };
  for (const auto& test : cases) {
    const Tree built(kTwoApart, test.context);
    EXPECT_EQ(built.status, test.expected) << &test - cases;
    EXPECT_EQ(built.Unwritten(), test.expected != StatusOk) << &test - cases;
  }
}

TEST(Build, OnlyTheSahBuildReadsTheIndices) {
  for (i32 index : {-1, 6}) {
    TestMesh mesh = kTwoApart;
    mesh.triangles[6] = index;
    const Tree tree(mesh, Sah());
    EXPECT_EQ(tree.status, StatusBadSize);
    EXPECT_TRUE(tree.Unwritten());
    EXPECT_EQ(Tree(mesh, kOneLeaf).Words(), (Words{0xFFFFFFF0, 2, 0, 0, 0, 1}));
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

TEST(Build, TreesOfOneLeaf) {
  const BoundBox elsewhere = {10, 10, 10, 11, 11, 11}, second = {4, 4, 4, 7, 7, 7}, touching = {1, -1, -1, 2, 2, 2};
  EXPECT_EQ(Tree(TestMesh(), kOneLeaf).Words(), kEmptyTree);
  EXPECT_EQ(Tree(TestMesh(), Sah()).Words(), kEmptyTree);
  EXPECT_EQ(Tree(kTwoApart, Sah(1, 30, &elsewhere)).Words(), kEmptyTree);
  EXPECT_EQ(Tree(kTwoApart, Sah(1, 30, &touching)).Words(), kEmptyTree);
  EXPECT_EQ(Tree(kTwoApart, Sah(1, 0, &second)).Words(), (Words{0x80000001, 0x80000001, 0, 0}));
  EXPECT_EQ(Tree(Soup(1, 1), Sah()).Words(), (Words{0x80000000, 0x80000001, 0, 0}));
  EXPECT_EQ(Tree(Soup(4, 0.01), Sah(1, 0)).Words(), (Words{0xFFFFFFF0, 4, 0, 0, 0, 1, 2, 3}));
  EXPECT_EQ(Tree(kTwoApart, Sah(0)).Words(), (Words{0x80000001, 0x80000002, 0, 0}));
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
}

}  // namespace
}  // namespace vesk::test
