// Meshes, scenes and blocks of rays for the tests and benchmarks.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "tests/support/random.h"
#include "vesk/vesk.h"

namespace vesk::test {

using Point = std::array<f32, 3>;
using Corners = std::array<Point, 3>;

// A mesh in flat arrays, three floats to a vertex and four integers to a triangle; both counts are
// derived from the array sizes.
struct TestMesh {
  TestMesh() {
    // An empty mesh still needs arrays that are not null.
    vertices.reserve(1);
    triangles.reserve(1);
  }
  // Delegates first, so that an empty list also gets arrays that are not null.
  TestMesh(std::initializer_list<Corners> list) : TestMesh() {
    for (const Corners& corners : list) Add(corners);
  }

  // The fourth integer is filler and no vertex number, but TriangleCount() relies on its being
  // there.
  void AddTriangle(i32 a, i32 b, i32 c) { triangles.insert(triangles.end(), {a, b, c, -12345}); }

  // The numbers must be taken before the corners are appended: the second triangle of a mesh gets
  // vertices 3, 4 and 5. Corners are not shared between triangles.
  void Add(const Corners& corners) {
    AddTriangle(VertexCount(), VertexCount() + 1, VertexCount() + 2);
    for (const Point& corner : corners) vertices.insert(vertices.end(), corner.begin(), corner.end());
  }

  i32 VertexCount() const { return static_cast<i32>(vertices.size() / 3); }
  i32 TriangleCount() const { return static_cast<i32>(triangles.size() / 4); }

  std::vector<f32> vertices;
  std::vector<i32> triangles;
};

// Triangles of about `size` in the cube from -1 to 1.
inline TestMesh Soup(i32 count, f64 size, u64 seed = 1) {
  Random random(seed);
  TestMesh mesh;
  for (i32 i = 0; i < count; ++i) {
    const Point centre = {random.Float(-1, 1), random.Float(-1, 1), random.Float(-1, 1)};
    Corners corners;
    for (Point& corner : corners) {
      // Only the centre is bound to the cube; a corner may lie up to `size` outside it on each
      // axis.
      for (int axis = 0; axis < 3; ++axis) corner[axis] = centre[axis] + random.Float(-size, size);
    }
    mesh.Add(corners);
  }
  return mesh;
}

// The cheapest triangle count: a mesh of `vertices` vertices at the origin, and `triangles` triangles of vertex 0.
inline TestMesh Degenerate(i32 vertices, i32 triangles) {
  TestMesh mesh;
  mesh.vertices = std::vector<f32>(size_t{3} * static_cast<size_t>(vertices));
  // The product is formed in size_t, since four times 600 million triangles would overflow an i32.
  mesh.triangles.reserve(size_t{4} * static_cast<size_t>(triangles));
  for (i32 i = 0; i < triangles; ++i) mesh.AddTriangle(0, 0, 0);
  return mesh;
}

// Axis-aligned rectangles with their corners on a grid, in the cube from -scale to scale.
inline TestMesh Panels(i32 count, f32 scale, u64 seed = 1) {
  constexpr i32 kGrid = 16;
  Random random(seed);
  TestMesh mesh;
  for (i32 i = 0; i < count; ++i) {
    Point a;
    for (f32& coordinate : a) coordinate = static_cast<f32>(random.Int(-kGrid, kGrid - 4)) * scale / kGrid;
    // The plane of the panels cycles with i: axes 0 and 1, then 1 and 2, then 2 and 0. The
    // remaining axis is constant within a panel.
    const int across = i % 3, up = (i + 1) % 3;
    Point b = a, d = a;
    b[across] += static_cast<f32>(random.Int(1, 4)) * scale / kGrid;
    d[up] += static_cast<f32>(random.Int(1, 4)) * scale / kGrid;
    Point c = b;
    c[up] = d[up];
    // Two triangles along the diagonal from a to c, so `count` panels give 2 * count triangles.
    mesh.Add({a, b, c});
    mesh.Add({a, c, d});
  }
  return mesh;
}

constexpr KDTreeBuildContext kOneLeaf = {KDTreeAlgSimple, 0, 0, 0, nullptr};

// The context keeps the pointer `bounds`, so the box must outlive the build.
constexpr KDTreeBuildContext Sah(f32 quality = 1, i32 maxDepth = 30, const BoundBox* bounds = nullptr) {
  return {KDTreeAlgSAH, maxDepth, quality, 1024, bounds};
}

// The outcome of a build.
struct Tree {
  static constexpr i32 kUnwritten = -1;

  // The member initializers of root and bytes run before this body, so a build that leaves its
  // outputs alone is seen by Unwritten().
  Tree(const TestMesh& mesh, const KDTreeBuildContext& context) {
    status = veskKDTreeBuildAlloc(&root, mesh.vertices.data(), mesh.triangles.data(), mesh.VertexCount(),
                                  mesh.TriangleCount(), &bytes, &context);
  }
  // A copy would free the same root twice.
  Tree(const Tree&) = delete;
  ~Tree() { veskKDTreeFree(root); }

  bool Unwritten() const { return root == nullptr && bytes == kUnwritten; }

  // A failed build gives an empty vector, whatever it left in root and bytes.
  std::vector<u32> Words() const {
    const u32* first = reinterpret_cast<const u32*>(root);
    return {first, first + (status == StatusOk ? bytes / 4 : 0)};
  }

  KDTreeNode* root = nullptr;
  i32 bytes = kUnwritten;
  VeskStatus status;
};

// The context points into box and accel and at the root that tree owns, so it is valid only while
// the scene lives. Since Tree cannot be copied, neither can a scene, and these pointers stay
// right.
struct Scene {
  Scene(const TestMesh& mesh, const KDTreeBuildContext& build) : accel(mesh.TriangleCount()), tree(mesh, build) {
    veskSetBoundBox_32f(mesh.vertices.data(), mesh.VertexCount(), &box);
    veskTriangleAccelInit(accel.data(), mesh.vertices.data(), mesh.triangles.data(), mesh.TriangleCount());
    context = {&box, accel.data(), tree.root};
  }

  BoundBox box{};
  std::vector<TriangleAccel> accel;
  Tree tree;
  VeskIntersectContext context{};
};

// Vectors as three planes. It converts to the table of its planes.
class Vectors {
 public:
  explicit Vectors(size_t count, Point each = {}) {
    for (int axis = 0; axis < 3; ++axis) planes_[axis].assign(count, each[axis]);
  }
  Vectors(std::initializer_list<Point> list) : Vectors(list.size()) {
    for (size_t i = 0; i < list.size(); ++i) Set(i, list.begin()[i]);
  }

  i32 Count() const { return static_cast<i32>(planes_[0].size()); }
  Point operator()(size_t i) const { return {planes_[0][i], planes_[1][i], planes_[2][i]}; }

  void Set(size_t i, const Point& point) {
    for (int axis = 0; axis < 3; ++axis) planes_[axis][i] = point[axis];
  }

  // The table is filled anew at each conversion, so a copied object hands out its own planes and
  // not those of its source. The table belongs to the object and must not outlive it.
  operator f32* const*() const {
    for (int axis = 0; axis < 3; ++axis) table_[axis] = planes_[axis].data();
    return table_;
  }

 private:
  // Mutable, so that a const object can still give the writable pointers that the table's type
  // asks for. A callee can therefore change a const object's planes.
  mutable std::vector<f32> planes_[3];
  mutable f32* table_[3] = {};
};

inline Vectors RandomVectors(size_t count, f64 reach, u64 seed) {
  Random random(seed);
  Vectors vectors(count);
  for (size_t i = 0; i < count; ++i) {
    vectors.Set(i, {random.Float(-reach, reach), random.Float(-reach, reach), random.Float(-reach, reach)});
  }
  return vectors;
}

// The rays of a camera at `eye` that sees the square from -reach to reach in the plane z = 0.
inline Vectors CameraRays(const Point& eye, f32 reach, ImageSize size) {
  // From the eye to the corner (-reach, -reach, 0) of the square. With reach 1 and width 4,
  // `right` is 0.5 along x, so four steps cross the square from -1 to 1.
  const Point corner = {-reach - eye[0], -reach - eye[1], -eye[2]};
  const Point right = {2 * reach / static_cast<f32>(size.width), 0, 0};
  const Point down = {0, 2 * reach / static_cast<f32>(size.height), 0};
  // The first factor is a size_t, so the product is not formed in the narrower type.
  Vectors rays(static_cast<size_t>(size.width) * size.height);
  veskCastEye_32f(corner.data(), right.data(), down.data(), 0, 0, size, rays, size);
  return rays;
}

// The outputs of an intersection.
struct Hits {
  static constexpr f32 kUnwritten = -7;

  // Distances start at `limit`; the other arrays start at marker values, by which a test can tell
  // entries that were not written.
  Hits(size_t count, f32 limit) : dist(count, limit), u(count, kUnwritten), v(count, kUnwritten), triangle(count, 77) {}

  // Takes the addresses at each call, so they are right after a copy too; resizing u or v makes an
  // earlier table stale.
  f32* const* Weights() {
    weights = {u.data(), v.data()};
    return weights.data();
  }

  std::vector<f32> dist, u, v;
  std::vector<i32> triangle;
  std::array<f32*, 2> weights{};
};

}  // namespace vesk::test
