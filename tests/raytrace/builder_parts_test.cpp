// The inside of the tree build: its memory, the leaf forms, clipping, the choice of splits and sorting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "frame/arrays.h"
#include "raytrace/kdtree/clip.h"
#include "raytrace/kdtree/cost.h"
#include "raytrace/kdtree/node.h"
#include "raytrace/kdtree/radix_sort.h"
#include "raytrace/kdtree/split.h"
#include "tests/support/allocator.h"
#include "tests/support/bits.h"
#include "tests/support/scene.h"

namespace vesk::test {
namespace {

TEST(BuildMemory, EachFailedAllocationIsReportedAndNothingLeaks) {
  const TestMesh mesh = Soup(20, 0.5);
  for (const KDTreeBuildContext& context : {kOneLeaf, Sah()}) {
    for (int failAt = 0;; ++failAt) {
      const AllocatorSpy spy(failAt);
      const Tree tree(mesh, context);
      const bool failed = spy.requests > failAt;
      EXPECT_EQ(tree.status, failed ? StatusNoMemory : StatusOk) << failAt;
      EXPECT_EQ(tree.Unwritten(), failed);
      EXPECT_EQ(spy.liveBlocks, failed ? 0 : 1);
      if (!failed) break;
    }
  }
}

TEST(BuildMemory, TracingAllocatesNothing) {
  const Scene scene(Soup(20, 0.5), kOneLeaf);
  const Vectors rays = RandomVectors(16, 1, 1);
  Hits hits(32, 100);
  const Point origin = {};
  const AllocatorSpy spy;
  veskIntersectMO_32f(rays, rays, hits.dist.data(), hits.Weights(), hits.triangle.data(), &scene.context, 4, 4);
  veskIntersectMultipleSO_32f(origin.data(), rays, hits.dist.data(), hits.Weights(), hits.triangle.data(), 4, 4, 2,
                              &scene.context);
  EXPECT_EQ(spy.requests, 0);
}

TEST(BuildMemory, ARequestMustEndBeforeItsBlockAndALargeOneGetsItsOwn) {
  constexpr i32 kPerChunk = 1 << 22;
  const AllocatorSpy spy;
  Budget budget(3 * (kChunkBytes + 20) + 40);
  ChunkPool<i32, 4> pool(budget);
  EXPECT_NE(pool.Take(kPerChunk - 2), nullptr);
  EXPECT_NE(pool.Take(1), nullptr);
  EXPECT_EQ(spy.requests, 1);
  EXPECT_NE(pool.Take(1), nullptr);
  EXPECT_EQ(spy.requests, 2);
  i32* large = pool.Take(kPerChunk + 10);
  ASSERT_NE(large, nullptr);
  large[kPerChunk + 9] = 1;
  EXPECT_EQ(pool.Take(1), nullptr);
  EXPECT_EQ(budget.Status(), StatusMemAlloc);
  // Such a block is charged its elements and a descriptor, to the byte.
  for (const i64 spare : {0, -1}) {
    Budget exact(i64{kPerChunk + 10} * 4 + 20 + spare);
    ChunkPool<i32, 4> own(exact);
    EXPECT_EQ(own.Take(kPerChunk + 10) != nullptr, spare == 0) << spare;
  }

  Budget other(0);
  StackPool<i32, 4> stack(other, 0);
  EXPECT_NE(stack.Take(kPerChunk - 1), nullptr);
  EXPECT_EQ(stack.Take(1), nullptr);
  EXPECT_EQ(other.Status(), StatusMemAlloc);
}

TEST(BuildMemory, ChunksCountTheirElementsAtTheirNominalSizes) {
  // A chunk of 2^24 bytes serves requests that end before it does: 1,398,101 nodes of 12 bytes, or 4,194,303 indices
  // or vertex pointers of 4, whatever they take on this platform. The budget holds three chunks and no more.
  Budget budget(3 * (kChunkBytes + 20));
  BuildTree tree(budget);
  VertexArrayPool arrays(budget);
  const AllocatorSpy spy;
  for (i32 pair = 0; pair < 699050; ++pair) ASSERT_NE(tree.nodes.Take(2), nullptr) << pair;
  EXPECT_NE(tree.nodes.Take(1), nullptr);
  EXPECT_NE(tree.indices.Take(4194303), nullptr);
  for (i32 polygon = 0; polygon < 466033; ++polygon) ASSERT_NE(arrays.Take(9), nullptr) << polygon;
  EXPECT_NE(arrays.Take(6), nullptr);
  EXPECT_EQ(spy.requests, 3);
  EXPECT_EQ(budget.Status(), StatusOk);
  EXPECT_EQ(arrays.Take(1), nullptr);
  EXPECT_EQ(budget.Status(), StatusMemAlloc);
}

TEST(BuildMemory, ALeafGivesItsRecordsVertexArraysBack) {
  // Each array goes to the free list of its size, from which the next polygon of that size takes it.
  const TestMesh mesh = {{{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}}, {{{0, 0, 1}, {2, 0, 1}, {0, 1, 1}}}};
  const Box box = {{0, 0, 0}, {2, 1, 1}};
  Budget budget(i64{1} << 30);
  KDTreeBuildState state(budget, mesh.VertexCount(), mesh.TriangleCount());
  BuildTree tree(budget);
  KDTreeBuildTriangle* records = state.records.Top();
  ASSERT_EQ(RecordTriangles({mesh.vertices.data(), mesh.triangles.data()}, 2, box, state), StatusOk);
  const VertexRef* first = records[0].vertices;
  const VertexRef* second = records[1].vertices;
  ASSERT_EQ(KDTreeSplitSAH(state, tree, Records(records, 2), box, {1, 0}), StatusOk);
  EXPECT_EQ(state.vertexArrays.Take(3), second);
  EXPECT_EQ(state.vertexArrays.Take(3), first);
  EXPECT_NE(state.vertexArrays.Take(4), nullptr);
}

TEST(BuildMemory, TheOneLeafBlockHasRoomForEveryIndexAndNeverReaches2To31Bytes) {
  // 4n + 16 bytes, and one to eight more: a whole eight-byte element. From 536,870,906 triangles the block would
  // reach 2^31 bytes, and none is asked for.
  const f32 vertices[3] = {};
  const i32 triangles[4] = {};
  for (const auto& [count, requested] : {std::pair(2, 32), std::pair(3, 32), std::pair(536870905, 2147483640),
                                         std::pair(536870906, 0), std::pair(kInt32Max, 0)}) {
    const AllocatorSpy spy(0);
    KDTreeNode* tree = nullptr;
    i32 bytes = -1;
    EXPECT_EQ(veskKDTreeBuildAlloc(&tree, vertices, triangles, 1, count, &bytes, &kOneLeaf), StatusNoMemory);
    EXPECT_EQ(spy.requestedBytes, requested) << count;
    EXPECT_TRUE(tree == nullptr && bytes == -1);
  }
}

TEST(BuildMemory, NoStackBlockReaches2To31Bytes) {
  // The vertex stack takes 48 bytes a vertex rounded down to a multiple of 2^24, and 2^24 more. For 44,739,242
  // vertices that is 2^31 bytes, of which a whole number of vertices is asked for: 2,147,483,640 bytes. One vertex more
  // would need another 2^24, and the block is refused without asking. Vertices are not read before the stacks exist.
  const f32 vertices[3] = {};
  const i32 triangles[4] = {};
  const KDTreeBuildContext context = {KDTreeAlgSAH, 50, 1, 1024, nullptr};
  i64 requested[2] = {};
  for (i32 more : {0, 1}) {
    const AllocatorSpy spy(1);  // After the record stack, the vertex stack.
    KDTreeNode* tree = nullptr;
    i32 bytes = -1;
    EXPECT_EQ(veskKDTreeBuildAlloc(&tree, vertices, triangles, 44739242 + more, 0, &bytes, &context), StatusNoMemory);
    EXPECT_EQ(spy.requests, 2 - more);
    EXPECT_EQ(spy.liveBlocks, 0);
    requested[more] = spy.requestedBytes;
  }
  EXPECT_EQ(requested[0] - requested[1], 2147483640);
}

TEST(NodeBlock, CompactLeavesHoldUpToThreeIndicesThatFit) {
  const struct {
    std::vector<i32> indices;
    KDTreeNode packed;
    std::vector<u32> read;
  } cases[] = {
      {{7}, {0x80000007, 0x80000001}, {7}},
      {{5, 9}, {0x80000009, 0x80000016}, {9, 5}},
      {{0x20000000, 1}, {0xA0000000, 0x80000006}, {0x20000000, 1}},
      {{20, 0, 16}, {0x80100004, 0x80000043}, {0, 16, 20}},
      {{0, 0x7FFF, 0x17FFE}, {0xFFFFFFFF, 0x8001FFFF}, {0, 0x7FFF, 0x17FFE}},
      {{0x7FFFFFFF}, {0xFFFFFFFF, 0x80000001}, {0x7FFFFFFF}},
      {{0x1FFFFFFF, 0x7FFFFFFF}, {0xFFFFFFFF, 0xFFFFFFFE}, {0x7FFFFFFF, 0x1FFFFFFF}},
      {{0x1FFFFFFE, 0x1FFFFFFF, 0x20000000}, {0x80010001, 0xFFFFFFFF}, {0x1FFFFFFE, 0x1FFFFFFF, 0x20000000}},
  };
  for (const auto& [indices, packed, read] : cases) {
    const KDTreeNode leaf = CompactLeaf(indices).value();
    EXPECT_EQ(std::bit_cast<u64>(leaf), std::bit_cast<u64>(packed));
    CompactIndices unpacked;
    const std::span<const u32> actual = ReadLeafIndices(&leaf, unpacked);
    EXPECT_EQ(std::vector<u32>(actual.begin(), actual.end()), read);
  }
  const std::vector<i32> listed[] = {{},
                                     {1, 2, 3, 4},
                                     {0, 0x8000, 0x8001},
                                     {0, 1, 0x10001},
                                     {0x20000000, 0x20000001},
                                     {0x1FFFFFFF, 0x20000000, 0x20000001}};
  for (const std::vector<i32>& indices : listed) EXPECT_FALSE(CompactLeaf(indices));
}

std::vector<Point> Outline(const KDTreeBuildTriangle& record) {
  std::vector<Point> points(record.vertexCount);
  for (size_t i = 0; i < points.size(); ++i) std::copy_n(record.vertices[i], 3, points[i].begin());
  return points;
}

TEST(Clipping, CutsPolygonsInOrderAndSharesVerticesOnThePlane) {
  using Points = std::vector<Point>;
  const TestMesh mesh = {{{{4, 0, 0}, {2, 4, 8}, {0, 0, 0}}}, {{{0, 0, 0}, {8e-6F, 4, 0}, {8e-6F, 0, 4}}}};
  Budget budget(i64{1} << 30);
  KDTreeBuildState state(budget, mesh.VertexCount(), mesh.TriangleCount());
  const KDTreeBuildTriangle* records = state.records.Top();
  const Vec3<f32>* vertices = state.vertices.Top();
  ASSERT_EQ(KDTreeClipToBounds({mesh.vertices.data(), mesh.triangles.data()}, 2, {{0, 0, 0}, {3, 4, 8}}, state),
            StatusOk);
  EXPECT_EQ(Outline(records[0]), (Points{{3, 2, 4}, {2, 4, 8}, {0, 0, 0}, {3, 0, 0}}));
  EXPECT_EQ(state.vertices.Top() - vertices, 2);

  KDTreeBuildTriangle lower, upper;
  ASSERT_EQ(KDTreeClipPolygon(records[0], lower, upper, 2, kX, state), StatusOk);
  EXPECT_EQ(Outline(lower), (Points{{0, 0, 0}, {2, 0, 0}, {2, 4, 8}}));
  EXPECT_EQ(Outline(upper), (Points{{2, 0, 0}, {3, 0, 0}, {3, 2, 4}, {2, 4, 8}}));
  EXPECT_EQ(state.vertices.Top() - vertices, 3);

  // Edges that barely move along the axis are cut in the middle.
  ASSERT_EQ(KDTreeClipPolygon(records[1], lower, upper, 1e-6F, kX, state), StatusOk);
  EXPECT_EQ(Outline(lower), (Points{{0, 0, 0}, {1e-6F, 2, 0}, {1e-6F, 0, 2}}));
}

// Where the edge from `start` to `end` meets a plane, written apart from the library: (E - S) * t + S in double, with
// t = (plane - S[a]) / (E[a] - S[a]), rounded to float once, and the plane on its axis a.
Point OnPlane(const Point& start, const Point& end, int axis, f32 plane) {
  const f64 t = (f64{plane} - start[axis]) / (f64{end[axis]} - start[axis]);
  Point point;
  for (int c = 0; c < 3; ++c) point[c] = static_cast<f32>((f64{end[c]} - start[c]) * t + start[c]);
  point[axis] = plane;
  return point;
}

// One slab of the box clip, written apart from the library: each vertex that lies in it, then where its edge leaves or
// enters it.
std::vector<Point> ClipToSlab(const std::vector<Point>& polygon, int axis, f32 lo, f32 hi) {
  std::vector<Point> clipped;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Point &start = polygon[i], &end = polygon[(i + 1) % polygon.size()];
    const f32 from = start[axis], to = end[axis];
    if (lo <= from && from <= hi) clipped.push_back(start);
    if (to <= from) {
      if (from > hi && to < hi) clipped.push_back(OnPlane(start, end, axis, hi));
      if (from > lo && to < lo) clipped.push_back(OnPlane(start, end, axis, lo));
    } else {
      if (from < lo && to > lo) clipped.push_back(OnPlane(start, end, axis, lo));
      if (from < hi && to > hi) clipped.push_back(OnPlane(start, end, axis, hi));
    }
  }
  return clipped;
}

TEST(Clipping, NewVerticesAreFormedInDoubleAndRoundedOnce) {
  // Coordinates up to 3e7, off every grid of floats. A split cuts two edges. A box cuts any number, on one face of a
  // slab or both, and its new vertices are cut again on the next axis.
  Budget budget(i64{1} << 30);
  KDTreeBuildState state(budget, 3, 1);
  KDTreeBuildTriangle* const record = state.records.Top();
  Vec3<f32>* const vertices = state.vertices.Top();
  Random random(7);
  for (int round = 0; round < 400; ++round) {
    state.records.CutBack(record);
    state.vertices.CutBack(vertices);
    TestMesh mesh;
    mesh.vertices = random.Floats(9, -3e7, 3e7);
    mesh.AddTriangle(0, 1, 2);
    std::vector<Point> corners(3);
    for (size_t i = 0; i < 9; ++i) corners[i / 3][i % 3] = mesh.vertices[i];
    const Mesh triangle = {mesh.vertices.data(), mesh.triangles.data()};
    Box box;
    for (int axis = 0; axis < kAxes; ++axis) {
      const auto [low, high] = std::minmax({corners[0][axis], corners[1][axis], corners[2][axis]});
      box.lo[axis] = random.Float(low - (high - low) / 2, (low + high) / 2);
      box.hi[axis] = random.Float((low + high) / 2, high + (high - low) / 2);
    }

    if (round % 2 == 0) {
      std::vector<Point> expected = corners;
      for (int axis = 0; axis < kAxes && expected.size() >= 3; ++axis) {
        expected = ClipToSlab(expected, axis, box.lo[axis], box.hi[axis]);
      }
      ASSERT_EQ(KDTreeClipToBounds(triangle, 1, box, state), StatusOk);
      if (expected.size() < 3) {
        EXPECT_EQ(state.records.Top(), record) << round;
      } else {
        ASSERT_EQ(state.records.Top(), record + 1) << round;
        ASSERT_EQ(Outline(*record), expected) << round;
      }
      continue;
    }

    const int axis = round / 2 % 3;
    const f32 split = box.lo[axis];
    if (std::none_of(corners.begin(), corners.end(), [&](const Point& corner) { return corner[axis] < split; })) {
      continue;
    }
    std::vector<Point> expected;
    for (size_t i = 0; i < 3; ++i) {
      const Point &start = corners[i], &end = corners[(i + 1) % 3];
      if ((start[axis] < split) != (end[axis] < split)) expected.push_back(OnPlane(start, end, axis, split));
    }
    ASSERT_EQ(RecordTriangles(triangle, 1, box, state), StatusOk);
    KDTreeBuildTriangle lower, upper;
    ASSERT_EQ(KDTreeClipPolygon(*record, lower, upper, split, axis, state), StatusOk);
    std::vector<Point> made;
    for (const Point& point : Outline(lower)) {
      if (std::find(corners.begin(), corners.end(), point) == corners.end()) made.push_back(point);
    }
    std::sort(made.begin(), made.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(made, expected) << round;
  }

  // From S = (0, 8553135, 0) to E = (10, 30070480, 0) at x = 3: 21517345 * 0.3 + 8553135 is 15008338.5 in double, a
  // tie that goes to the even float. From E back to S the sum is a unit above the tie and goes up.
  const TestMesh worked = {{{{0, 8553135, 0}, {10, 30070480, 0}, {0, 0, 5}}}};
  const Mesh triangle = {worked.vertices.data(), worked.triangles.data()};
  const Point crossing = {3, 15008338, 0};
  state.records.CutBack(record);
  ASSERT_EQ(RecordTriangles(triangle, 1, {{-1, -1, -1}, {10, 4e7F, 6}}, state), StatusOk);
  KDTreeBuildTriangle lower, upper;
  ASSERT_EQ(KDTreeClipPolygon(*record, lower, upper, 3, kX, state), StatusOk);
  EXPECT_EQ(Outline(lower)[1], crossing);
  state.records.CutBack(record);
  ASSERT_EQ(KDTreeClipToBounds(triangle, 1, {{-1, -1, -1}, {3, 4e7F, 6}}, state), StatusOk);
  EXPECT_EQ(Outline(*record)[1], crossing);
}

TEST(Clipping, AnEdgeShorterThanTheShortestRunIsCutInItsMiddle) {
  // An edge from x = `start` to 1e-5F, cut at a quarter of 1e-5F: at a quarter of its length if it runs 1e-5F or more
  // along x, in its middle if it runs one unit of a double less.
  constexpr f32 kRun = 1e-5F, kSplit = kRun / 4;
  const f32 unit = std::ldexp(1.0F, -69);
  for (const auto& [start, across] : {std::pair(unit, 2.0F), std::pair(0.0F, 1.0F), std::pair(-unit, 1.0F)}) {
    const TestMesh mesh = {{{{start, 0, 0}, {kRun, 4, 0}, {kRun, 0, 4}}}};
    Budget budget(i64{1} << 30);
    KDTreeBuildState state(budget, mesh.VertexCount(), mesh.TriangleCount());
    KDTreeBuildTriangle* record = state.records.Top();
    const Box box = {{-1, -1, -1}, {1, 4, 4}};
    ASSERT_EQ(RecordTriangles({mesh.vertices.data(), mesh.triangles.data()}, 1, box, state), StatusOk);
    KDTreeBuildTriangle lower, upper;
    ASSERT_EQ(KDTreeClipPolygon(*record, lower, upper, kSplit, kX, state), StatusOk);
    EXPECT_EQ(Outline(lower), (std::vector<Point>{{start, 0, 0}, {kSplit, across, 0}, {kSplit, 0, across}})) << start;
  }
}

TEST(Clipping, APolygonThatWouldOutgrowItsArraysEndsTheBuild) {
  // Nine corners on a parabola; cutting off the last one makes ten.
  Point corners[kMaxPolygonVertices];
  VertexRef outline[kMaxPolygonVertices];
  for (int i = 0; i < kMaxPolygonVertices; ++i) {
    corners[i] = {static_cast<f32>(i), static_cast<f32>(i * i), 0};
    outline[i] = corners[i].data();
  }
  const KDTreeBuildTriangle record = {{{0, 0, 0}, {8, 64, 0}}, 0, kMaxPolygonVertices, outline};
  Budget budget(i64{1} << 30);
  KDTreeBuildState state(budget, 3, 1);
  KDTreeBuildTriangle lower, upper;
  EXPECT_EQ(KDTreeClipPolygon(record, lower, upper, 6.5F, kX, state), StatusOk);
  EXPECT_EQ(KDTreeClipPolygon(record, lower, upper, 7.5F, kX, state), StatusInternalError);
}

// The cost of every split of `box` at a record's end or start, counted directly. A planar record goes to either side,
// and a face of the box gets its bonus. Along an axis, costs are compared before they are scaled by its girth.
SplitCandidate CheapestByCounting(Records records, const Box& box) {
  SplitCandidate best;
  for (int axis : {kZ, kY, kX}) {
    SplitCandidate along;
    const f64 lo = box.lo[axis], hi = box.hi[axis];
    const f64 e1 = f64{box.hi[(axis + 1) % 3]} - box.lo[(axis + 1) % 3];
    const f64 e2 = f64{box.hi[(axis + 2) % 3]} - box.lo[(axis + 2) % 3];
    const f64 girth = e1 + e2, r = e1 * e2 >= 1e-9 ? e1 * e2 / girth : 0;
    std::vector<f32> positions;
    for (const auto& record : records)
      positions.insert(positions.end(), {record.extent.lo[axis], record.extent.hi[axis]});
    std::sort(positions.begin(), positions.end());
    for (const f32 at : positions) {
      for (int side : {kUpper, kLower}) {
        i32 lower = 0, upper = 0, inPlane = 0;
        for (const auto& record : records) {
          lower += record.extent.lo[axis] < at;
          upper += record.extent.hi[axis] > at;
          inPlane += record.IsPlanar(axis) && record.extent.lo[axis] == at;
        }
        (side == kLower ? lower : upper) += inPlane;
        const f64 bonus = inPlane > 0 && at == (side == kLower ? lo : hi) ? 0.7F : 1;
        along.Consider({(lower * (at - lo + r) + upper * (hi - at + r)) * bonus, axis, at, lower, upper, side});
      }
    }
    along.cost *= girth;
    best.Consider(along);
  }
  return best;
}

TEST(SplitSearch, PruningNeverLosesTheCheapestSplit) {
  Budget budget(i64{1} << 30);
  const KDTreeBuildState state(budget, 0, 400);
  // Each round draws from its own seed. The last three are among those where a bound on costs that is trusted to the
  // last bit prunes the cheapest split; 200,000 rounds hold.
  std::vector<int> rounds(1000);
  std::iota(rounds.begin(), rounds.end(), 0);
  rounds.insert(rounds.end(), {13754, 31058, 46675});
  for (const int round : rounds) {
    Random random(static_cast<u64>(round));
    // Every axis of the box has its own origin and length, and the longest comes in any place: the search takes the
    // axes from the longest. One record fills the box, so that there is no empty space. Coarse grids make ties and
    // planar records. Every value is a float.
    Box box;
    for (int axis = 0; axis < kAxes; ++axis) {
      box.lo[axis] = static_cast<f32>(random.Int(-64, 64)) / 16;
      box.hi[axis] = box.lo[axis] + static_cast<f32>(random.Int(1, 48)) / 8;
    }
    std::vector<KDTreeBuildTriangle> records(round % 50 == 0 ? 400 : random.Int(8, 60), {box, 0, 0, nullptr});
    const i32 grid = 1 << random.Int(2, 10);
    for (auto& record : Records(records).subspan(1)) {
      for (int axis = 0; axis < kAxes; ++axis) {
        const i32 lo = random.Int(0, grid), hi = std::min(grid, lo + random.Int(0, grid / 4));
        const f32 length = box.hi[axis] - box.lo[axis];
        record.extent.lo[axis] = box.lo[axis] + length * static_cast<f32>(lo) / static_cast<f32>(grid);
        record.extent.hi[axis] = box.lo[axis] + length * static_cast<f32>(hi) / static_cast<f32>(grid);
      }
    }
    const auto fields = [](const SplitCandidate& c) {
      return std::tuple(c.cost, c.axis, c.split, c.lowerCount, c.upperCount, c.planarSide);
    };
    ASSERT_EQ(fields(FindSplit(records, box, 1, state.sorting).value()), fields(CheapestByCounting(records, box)))
        << round;
  }
}

// Records that fill `box` but along x, where they reach from `from` to `to`.
KDTreeBuildTriangle Slab(const Box& box, f32 from, f32 to) {
  KDTreeBuildTriangle record = {box, 0, 0, nullptr};
  record.extent.lo[kX] = from;
  record.extent.hi[kX] = to;
  return record;
}

TEST(SplitSearch, CostsAreSummedAsTheyAreStated) {
  Budget budget(i64{1} << 30);
  const KDTreeBuildState state(budget, 0, 2);
  const auto fields = [](const SplitCandidate& c) {
    return std::tuple(c.cost, c.axis, c.split, c.lowerCount, c.upperCount, c.planarSide);
  };
  const auto search = [&](std::vector<KDTreeBuildTriangle> records, const Box& box) {
    return fields(FindSplit(records, box, 1, state.sorting).value());
  };
  const f64 bonus = 0.7F;

  // Two triangles, at z = 0 and z = 5: the face cut at z = 0 costs (3 + (5 + 3)) * 0.7F * 12.
  const Box worked = {{0, 0, 0}, {6, 6, 5}};
  EXPECT_EQ(search({{{{0, 0, 0}, {1, 1, 0}}, 0, 3, nullptr}, {{{5, 5, 5}, {6, 6, 5}}, 1, 3, nullptr}}, worked),
            std::tuple(92.39999842643738, kZ, 0.0F, 1, 1, kLower));

  // The cut of a gap costs (girth * 0.7F) * raw, which differs from (raw * 0.7F) * girth in the last bit here.
  const f32 y = 2.558445930480957F, z = 1.5861536264419556F, first = 0.37367385625839233F;
  const Box gapped = {{0, 0, 0}, {1, y, z}};
  const f64 girth = f64{y} + z, r = f64{y} * z / girth;
  EXPECT_EQ(search({Slab(gapped, first, 1), Slab(gapped, first, 1)}, gapped),
            std::tuple(girth * bonus * ((1 - first + r) * 2), kX, first, 0, 2, kUpper));

  // A sweep's cost is (nL * ((m - lo) + r) + nR * ((hi - m) + r)) * girth. Far from the origin, (m - (lo - r)) would
  // differ in the last bit.
  const f32 lo = std::bit_cast<f32>(0x447A0C31), m = std::bit_cast<f32>(0x447A20C4),
            hi = std::bit_cast<f32>(0x447A3F08);
  const f32 farY = std::bit_cast<f32>(0x3F7734D8), farZ = std::bit_cast<f32>(0x3F8100F1);
  const Box far = {{lo, 0, 0}, {hi, farY, farZ}};
  const f64 farGirth = f64{farY} + farZ, farR = f64{farY} * farZ / farGirth;
  EXPECT_EQ(search({Slab(far, lo, m), Slab(far, m, hi)}, far),
            std::tuple(((f64{m} - lo + farR) + (f64{hi} - m + farR)) * farGirth, kX, m, 1, 1, kUpper));

  // A cross-section of 1e-9 or more adds its area over its girth to each child's length. From y = 2^-10, or from the y
  // and the z in the last two rows, the box's cross-section is a little less than 1e-9 or a little more, and then
  // 1e-9 and a unit less.
  const struct {
    f32 yLo, yHi, zHi;
  } sections[] = {
      {0, std::ldexp(1.0F, -10), std::bit_cast<f32>(0x3589705F)},
      {0, std::ldexp(1.0F, -10), std::bit_cast<f32>(0x35897060)},
      {std::bit_cast<f32>(0x2A58CE3C), std::bit_cast<f32>(0x38000106), std::bit_cast<f32>(0x38096F46)},
      {std::bit_cast<f32>(0x2A58CE3D), std::bit_cast<f32>(0x38000106), std::bit_cast<f32>(0x38096F46)},
  };
  for (const auto& [yLo, yHi, zHi] : sections) {
    const Box thin = {{0, yLo, 0}, {1, yHi, zHi}};
    const f64 width = f64{yHi} - yLo, area = width * zHi, across = width + zHi;
    const f64 least = area < 1e-9 ? 0 : area / across;
    EXPECT_EQ(search({Slab(thin, 0, 0.25F), Slab(thin, 0.75F, 1)}, thin),
              std::tuple(((0.25 + least) + (0.75 + least)) * across, kX, 0.25F, 1, 1, kUpper))
        << area - 1e-9;
  }
  EXPECT_EQ((f64{std::bit_cast<f32>(0x38000106)} - std::bit_cast<f32>(0x2A58CE3C)) * std::bit_cast<f32>(0x38096F46),
            1e-9);
}

TEST(SplitSearch, NoCutInAFaceThatARoundedRecordReachesBeyond) {
  Budget budget(i64{1} << 30);
  const KDTreeBuildState state(budget, 0, 10);
  for (const f32 side : {1.0F, -1.0F}) {
    // Nine records lie in the face x = +-6e-17 of the box, and the tenth was rounded to 0.
    const auto between = [&](f32 a, f32 b) {
      return Box{{std::min(a * side, b * side), 0, 0}, {std::max(a * side, b * side), 1, 1}};
    };
    std::vector<KDTreeBuildTriangle> records(10, {between(6e-17F, 6e-17F), 0, 0, nullptr});
    records[0].extent = between(0, 1);
    const SplitCandidate plan = FindSplit(records, between(6e-17F, 1), 1, state.sorting).value();
    EXPECT_EQ(plan.split, 6e-17F * side);
    EXPECT_EQ(plan.lowerCount + plan.upperCount, 11) << "the tenth goes to both sides";
  }
}

TEST(SplitSearch, TheSortGivesASplitAtZeroItsSign) {
  // The radix sort, which takes more than 320 records, puts the one -0 first, wherever it was. The quicksort leaves
  // a +0 first here; the last lines show that with the library's own quicksort.
  for (const auto& [count, sign] : {std::pair(320, 0.0F), std::pair(321, -0.0F)}) {
    std::vector<KDTreeBuildTriangle> records(count, {{{0, -1, -1}, {1, 1, 1}}, 0, 0, nullptr});
    records[200].extent.lo[kX] = -0.0F;
    Budget budget(i64{1} << 30);
    const KDTreeBuildState state(budget, 0, count);
    const f32 split = FindSplit(records, {{-1, -1, -1}, {1, 1, 1}}, 1, state.sorting).value().split;
    EXPECT_TRUE(SameBits(split, sign)) << count;
  }
  std::vector<f32> starts(320, 0.0F);
  starts[200] = -0.0F;
  SortAscend_32f_I(starts.data(), 320);
  EXPECT_TRUE(SameBits(starts[0], 0.0F));
}

TEST(RadixSort, OrdersFloatsOfBothSigns) {
  std::vector<f32> values = Random(1).Floats(1000, -1e6, 1e6), expected = values;
  for (f32 special : {INFINITY, 1e-40F, 0.0F, -0.0F, -1e-40F, -INFINITY}) values.push_back(special);
  expected.insert(expected.end(), values.rbegin(), values.rbegin() + 6);
  std::stable_sort(expected.begin(), expected.end());
  std::vector<u32> scratch(values.size());
  RadixSort_32f(values.data(), scratch.data(), static_cast<u32>(values.size()));
  EXPECT_TRUE(SameBits(values, expected));
}

}  // namespace
}  // namespace vesk::test
