/*
 * Runs exported functions of the library on seeded inputs and folds what they return into 64-bit
 * hashes. A Digest holds the running hash; the functions at the end make their inputs, hand it
 * each status and output, and return its value. Outputs often feed the next call, as traced hits
 * feed shading, so one changed bit can spread through the rest. The hash also depends on order:
 * moving, adding or dropping a call or a random draw changes the result. The volume functions
 * share one path, AddEachCode, which makes the volumes and calls back for each interpolation code.
 */
#include "tests/library/workloads.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <limits>

#include "tests/support/random.h"
#include "tests/support/strided_volume.h"

namespace vesk::test {
namespace {

constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();
constexpr f32 kInfinity = std::numeric_limits<f32>::infinity();

// FNV-1a, with all NaNs alike.
class Digest {
 public:
  // Hashes the bytes as they lie in memory, with no merging of NaNs inside a struct. A u32 of 1
  // goes in as 1, 0, 0, 0 on a little-endian machine.
  template <class T>
  void Add(const T& value) {
    for (u8 byte : std::bit_cast<std::array<u8, sizeof(T)>>(value)) hash_ = (hash_ ^ byte) * 0x100000001B3;
  }
  // Only a NaN differs from itself, so each one is replaced by kNaN whatever its sign and payload.
  // Zeros keep their sign: +0 and -0 hash differently.
  void Add(f32 value) { Add(std::bit_cast<u32>(value == value ? value : kNaN)); }
  // The length is not hashed: an empty vector adds nothing, and {1} then {2} gives the same hash
  // as {1, 2}. Elements of type f32 go through the overload above.
  template <class T>
  void Add(const std::vector<T>& values) {
    for (const T& value : values) Add(value);
  }
  void Add(const Vectors& vectors) {
    for (i32 i = 0; i < vectors.Count(); ++i) {
      for (f32 component : vectors(i)) Add(component);
    }
  }
  void Add(const Hits& hits) {
    // Pointers, because an initializer list of the vectors themselves would copy them.
    for (const std::vector<f32>* values : {&hits.dist, &hits.u, &hits.v}) Add(*values);
    Add(hits.triangle);
  }

  // A call that fails would leave a digest of nothing.
  template <class... Outputs>
  void Call(VeskStatus status, const Outputs&... outputs) {
    // A division by zero counts as a finished call. The status is hashed next, so which of the two
    // came back is still part of the digest.
    EXPECT_TRUE(status == StatusOk || status == StatusDivByZero) << "status " << status;
    Add(status);
    (Add(outputs), ...);
  }

  u64 Value() const { return hash_; }

 private:
  u64 hash_ = 0xCBF29CE484222325;
};

// ---- Ray tracing

constexpr ImageSize kBlock = {37, 29};
// 37 * 29 = 1073, an odd count, which leaves a remainder for a loop that works in twos, fours or
// eights.
constexpr i32 kRays = kBlock.width * kBlock.height;

// A chain of calls that write over each other's buffers, so their order is part of the test.
// `normal` holds smooth normals, then flat ones; `shadow` holds reflected rays until the shadow
// rays replace them. Each result is hashed before it is lost.
void AddShading(const TestMesh& mesh, const Scene& scene, const Vectors& direction, Hits& hits, const Vectors& point,
                Digest& digest) {
  constexpr f32 kLight[3] = {-1.4F, 0.9F, 1.7F};
  // `colour` starts as random values, so an entry that the calls below leave alone still shows in
  // the digest.
  const Vectors normal(kRays), shadow(kRays), colour = RandomVectors(kRays, 1, 2);
  std::vector<f32> facing(kRays), cosine(kRays), range(kRays), faceNormals(3 * mesh.TriangleCount());
  // `lit` is a copy because later calls change it, while `hits.triangle` must stay as it was
  // traced for the last division.
  std::vector<i32> lit = hits.triangle, occluder(kRays);
  // Three random floats for each vertex, neither of unit length nor related to the mesh.
  const std::vector<f32> vertexNormals = Random(2).Floats(mesh.vertices.size(), -1, 1);
  const i32* const triangles = mesh.triangles.data();

  digest.Call(veskTriangleNormal_32f(mesh.vertices.data(), triangles, faceNormals.data(), mesh.TriangleCount()),
              faceNormals);
  digest.Call(veskSurfSmoothNormal_32f(vertexNormals.data(), triangles, lit.data(), hits.Weights(), normal, kRays, 4),
              normal);
  digest.Call(veskDot_32f_P3C1M(direction, normal, lit.data(), facing.data(), kRays), facing);
  digest.Call(veskSurfFlatNormal_32f(faceNormals.data(), lit.data(), normal, kRays), normal);
  digest.Call(veskDotChangeNorm_32f_IM(direction, lit.data(), normal, facing.data(), kRays), normal, facing);
  digest.Call(veskCastReflectionRay_32f(direction, lit.data(), normal, shadow, kRays), shadow);
  digest.Call(veskCastShadowSO_32f(kLight, facing.data(), normal, point, lit.data(), cosine.data(), shadow, kRays), lit,
              cosine, shadow);
  digest.Call(
      veskIntersectAnySO_32f(kLight, shadow, occluder.data(), lit.data(), kBlock.width, kBlock.height, &scene.context),
      occluder, lit);
  digest.Call(veskDistAttenuationSO_32f_M(kLight, point, lit.data(), range.data(), kRays), range);
  digest.Call(veskDiv_32f_C1IM(range.data(), lit.data(), cosine.data(), kRays), cosine);
  digest.Call(veskAddMulMul_32f_AC1P3IM(kLight, cosine.data(), normal, lit.data(), colour, kRays), colour);
  digest.Call(veskMul_32f_C1P3IM(range.data(), lit.data(), colour, kRays), colour);
  digest.Call(veskMul_32f_C1IM(facing.data(), lit.data(), range.data(), kRays), range);
  digest.Call(veskDiv_32f_C1IM(cosine.data(), hits.triangle.data(), range.data(), kRays), range);
}

// ---- Volumes

constexpr VeskVolume kSource = {23, 14, 9};
constexpr VeskVolume kOnePlane = {71, 33, 1};

// The seed is fixed, so equal types and extents give equal volumes. For floats, the extent must be
// at least 18 by 8 to hold the special values; they lie in plane 0, so a volume one plane deep has
// them too. Integer volumes skip them and may be smaller, such as the 37 by 7 by 4 one of the
// filter.
template <class T>
StridedVolume<T> Noise(VeskVolume extent) {
  Random random(3);
  StridedVolume<T> volume(extent, {.packed = true});
  volume.FillRandom(random);
  if constexpr (std::is_floating_point_v<T>) {
    volume.Set(1, 2, 0, kNaN);
    volume.Set(9, 7, 0, -kInfinity);
    volume.Set(17, 3, 0, std::numeric_limits<f32>::denorm_min());
  }
  return volume;
}

// Calls work(src, dst, code) for each code that the source allows, and adds what it left in dst.
template <class T, class Work>
void AddEachCode(VeskVolume extent, Digest& digest, Work work) {
  const StridedVolume<T> src = Noise<T>(extent);
  for (i32 code : kVolumeCodes) {
    if (extent.depth == 1 && (code == InterCubicBSpline || code == InterCubicB05C03)) continue;
    // From kSource this makes 41 by 17 by 9, and from kOnePlane 137 by 36 by 1. A new volume for
    // each code keeps one code's output out of the next one's digest.
    const StridedVolume<T> dst({2 * extent.width - 5, extent.height + 3, extent.depth}, {.packed = true});
    // Kept apart from the next line because the order in which a call's arguments are evaluated is
    // not fixed: Values() could read `dst` before the work has filled it.
    const VeskStatus status = work(src, dst, code);
    digest.Call(status, dst.Values());
  }
}

template <class T, auto ResizePacked, auto ResizePlanes>
void AddResizes(Digest& digest) {
  AddEachCode<T>(kSource, digest, [&](const auto& src, const auto& dst, i32 code) {
    i32 bytes = 0;
    VeskCuboid covered = {};
    digest.Call(veskResizeGetBufSize(src.Whole(), dst.Whole(), 1, code, &bytes), bytes);
    // These are the six numbers of the packed resize below, so the cuboid belongs to that call.
    digest.Call(veskGetResizeCuboid(src.Whole(), &covered, 1.73, 0.61, 1.1, 0.3, 2.2, -0.4, code), covered);
    std::vector<u8> buffer(bytes);
    digest.Call(ResizePacked(src.Origin(), src.Extent(), src.Step(), src.PlaneStep(), src.Whole(), dst.Origin(),
                             dst.Step(), dst.PlaneStep(), dst.Whole(), 1.73, 0.61, 1.1, 0.3, 2.2, -0.4, code,
                             buffer.data()));
    digest.Add(dst.Values());
    // The planar form writes over the packed result, which is already hashed, and uses the same
    // buffer. AddEachCode hashes its status and output.
    return ResizePlanes(src.Planes(), src.Extent(), src.Step(), src.Whole(), dst.Planes(), dst.Step(), dst.Whole(),
                        0.83, 1.19, 0.7, 1.1, 0, 0.6, code, buffer.data());
  });
}

template <class T, auto Remap>
void AddRemaps(Digest& digest) {
  const auto remap = [](const auto& src, const auto& dst, i32 code) {
    // Seeded inside the callback, so each code gets the same maps for a given extent.
    Random random(4);
    const auto positions = [&](i32 extent) {
      StridedVolume<f32> map(dst.Extent());
      // Whole numbers mixed with fractions from -1 to the extent. Some fall outside the source:
      // for a width of 23 the last voxel is 22, so -0.5 and 22.5 are both beyond the edge.
      map.Fill(
          [&](i32, i32, i32) { return random.Int(0, 7) == 0 ? random.Int(0, extent) : random.Double(-1, extent); });
      return map;
    };
    // A braced list is evaluated from left to right, which fixes the order of the random draws. As
    // arguments of the call itself, the three maps could be drawn in another order on another
    // compiler.
    const StridedVolume<f32> maps[] = {positions(src.Extent().width), positions(src.Extent().height),
                                       positions(src.Extent().depth)};
    // One step serves all three maps because they have the same extent.
    return Remap(src.Planes(), src.Extent(), src.Step(), src.Whole(), maps[0].Planes(), maps[1].Planes(),
                 maps[2].Planes(), maps[0].Step(), dst.Planes(), dst.Step(), dst.Extent(), code);
  };
  for (VeskVolume extent : {kSource, kOnePlane}) AddEachCode<T>(extent, digest, remap);
}

template <class T, auto Warp>
void AddWarps(Digest& digest) {
  const auto warp = [](const auto& src, const auto& dst, i32 code) {
    // No entry is 0 or 1, so each row mixes all three axes and the warp is no plain shift or
    // scaling.
    constexpr WarpAffineCoeffs3D kMatrix = {
        {{1.61, -0.37, 0.11, 3.3}, {0.19, 0.93, -0.13, -1.2}, {-0.07, 0.1, 1.03, 0.2}}};
    return Warp(src.Planes(), src.Extent(), src.Step(), src.Whole(), dst.Planes(), dst.Step(), dst.Whole(), &kMatrix,
                code, nullptr);
  };
  for (VeskVolume extent : {kSource, kOnePlane}) AddEachCode<T>(extent, digest, warp);
}

}  // namespace

TestMesh MixedMesh() {
  TestMesh mesh = Soup(500, 0.2);
  const TestMesh panels = Panels(100, 0.9F);
  // Must be read before the panels' vertices are appended. The soup has three vertices a triangle,
  // so its 500 take 0 to 1499 and index 0 of the panels becomes 1500.
  const i32 first = mesh.VertexCount();
  mesh.vertices.insert(mesh.vertices.end(), panels.vertices.begin(), panels.vertices.end());
  for (i32 index : panels.triangles) mesh.triangles.push_back(first + index);
  return mesh;
}

u64 BuildDigest(const TestMesh& mesh) {
  // The settings hold a pointer to this box, so it must live as long as they are in use.
  static constexpr BoundBox kClip = {-0.5F, -0.6F, -0.33F, 0.41F, 0.7F, 0.6F};
  Digest digest;
  for (const KDTreeBuildContext& settings : {kOneLeaf, Sah(1, 20), Sah(0.4F, 30, &kClip)}) {
    const Scene scene(mesh, settings);
    digest.Call(scene.tree.status, scene.tree.Words(), scene.box, scene.accel);
  }
  return digest.Value();
}

u64 TraceDigest(const TestMesh& mesh, const Scene& scene) {
  constexpr Point kEye = {0.05F, -0.1F, 2.6F};
  constexpr i32 kLayers = 4;
  constexpr f32 kFar = 1e30F, kShort = 0.9999F;
  const auto [width, height] = kBlock;
  const Vectors direction = CameraRays(kEye, 1.3F, kBlock), scattered = RandomVectors(kRays, 1, 5), point(kRays),
                next(kRays);
  // `layers` has room for four hits a ray, 4 * 1073 = 4292 entries.
  Hits eye(kRays, kFar), bounce(kRays, kFar), layers(kLayers * kRays, kFar);
  Digest digest;

  digest.Add(direction);
  digest.Call(veskIntersectEyeSO_32f(kEye.data(), direction, eye.dist.data(), eye.Weights(), eye.triangle.data(),
                                     &scene.context, width, height),
              eye);
  digest.Call(veskIntersectMultipleSO_32f(kEye.data(), direction, layers.dist.data(), layers.Weights(),
                                          layers.triangle.data(), width, height, kLayers, &scene.context),
              layers);
  digest.Call(
      veskHitPoint3DEpsS0_32f_M(kEye.data(), direction, eye.dist.data(), eye.triangle.data(), point, kRays, kShort),
      point);
  // Here each ray has its own origin, the point just found from the eye's hits, where the calls
  // above share kEye.
  digest.Call(veskIntersectMO_32f(point, scattered, bounce.dist.data(), bounce.Weights(), bounce.triangle.data(),
                                  &scene.context, width, height),
              bounce);
  digest.Call(
      veskHitPoint3DEpsM0_32f_M(point, scattered, bounce.dist.data(), bounce.triangle.data(), next, kRays, kShort),
      next);
  AddShading(mesh, scene, direction, eye, point, digest);
  return digest.Value();
}

u64 HarmonicsDigest(const Record& record) {
  constexpr i32 kCount = 71;
  const Vectors directions = RandomVectors(kCount, 1, 6), planar = RandomVectors(kCount, 1, 7);
  const f32 *const x = directions[0], *const y = directions[1], *const z = directions[2];
  std::vector<f32> samples = Random(8).Floats(3 * kCount, -1, 1), triplets(3 * kCount);
  Digest digest;
  for (int band = 0; band <= kTopBand; ++band) {
    std::vector<f32> values(kCount * Count(band));
    // `sums` is not cleared between the three forward transforms, so each one finds what the last
    // one left. The inverse transforms then read what the third leaves.
    const Vectors sums(Count(band)), out(kCount);
    digest.Call(veskSHBand_32f(x, y, z, kCount, values.data(), band), values);
    digest.Call(veskSH_32f(x, y, z, kCount, values.data(), band, record.get()), values);
    // Only plane 0 is passed, yet all of `sums` is hashed, so a stray write to the other planes
    // would show.
    digest.Call(veskSHTFwd_32f_C1I(x, y, z, samples.data(), kCount, sums[0], band, record.get()), sums);
    digest.Call(veskSHTFwd_32f_C3P3I(x, y, z, samples.data(), kCount, sums, band, record.get()), sums);
    digest.Call(veskSHTFwd_32f_P3I(x, y, z, planar, kCount, sums, band, record.get()), sums);
    digest.Call(veskSHTInv_32f_C1(sums[1], band, x, y, z, out[0], kCount, record.get()), out);
    digest.Call(veskSHTInv_32f_P3(sums, band, x, y, z, out, kCount, record.get()), out);
    digest.Call(veskSHTInv_32f_P3C3(sums, band, x, y, z, triplets.data(), kCount, record.get()), triplets);
  }
  return digest.Value();
}

u64 ResizeDigest() {
  Digest digest;
  AddResizes<u8, veskResize_8u_C1V, veskResize_8u_C1PV>(digest);
  AddResizes<u16, veskResize_16u_C1V, veskResize_16u_C1PV>(digest);
  AddResizes<f32, veskResize_32f_C1V, veskResize_32f_C1PV>(digest);
  return digest.Value();
}

u64 FilterDigest() {
  // A window of n voxels needs n - 1 more than the output has. The widest kernel needs 37 + 6 = 43
  // across, and the 5 by 5 by 5 one needs 7 + 4 = 11 of the 12 rows and 4 + 4 = 8 planes. A larger
  // kernel needs a larger source.
  const StridedVolume<i16> src = Noise<i16>({43, 12, 8}), dst({37, 7, 4});
  Random random(7);
  Digest digest;
  for (VeskVolume size : {VeskVolume{3, 3, 3}, VeskVolume{5, 5, 5}, VeskVolume{7, 2, 3}}) {
    // The largest weights take the sums past 32 bits: 2^20 times a sample of -2^15 is already
    // -2^35.
    for (i32 largest : {1, 40, 30000, 1 << 20}) {
      std::vector<i32> kernel(size.width * size.height * size.depth);
      for (i32& weight : kernel) weight = random.Int(-largest, largest);
      i32 bytes = 0;
      digest.Call(veskFilterGetBufSize(dst.Extent(), size, 1, &bytes), bytes);
      std::vector<u8> buffer(bytes);
      for (i32 divisor : {1, 64, -7 * largest}) {
        digest.Call(veskFilter_16s_C1PV(src.Planes(), src.Step(), dst.Planes(), dst.Step(), dst.Extent(), kernel.data(),
                                        size, {size.width - 1, size.height - 1, size.depth - 1}, divisor,
                                        buffer.data()));
        digest.Add(dst.Values());
      }
    }
  }
  return digest.Value();
}

u64 RemapDigest() {
  Digest digest;
  AddRemaps<u8, veskRemap_8u_C1PV>(digest);
  AddRemaps<u16, veskRemap_16u_C1PV>(digest);
  AddRemaps<f32, veskRemap_32f_C1PV>(digest);
  return digest.Value();
}

// All its volumes are made inside the call, so several threads can run it at once without sharing
// any of them.
u64 WarpDigest() {
  Digest digest;
  AddWarps<u8, veskWarpAffine_8u_C1PV>(digest);
  AddWarps<u16, veskWarpAffine_16u_C1PV>(digest);
  AddWarps<f32, veskWarpAffine_32f_C1PV>(digest);
  return digest.Value();
}

}  // namespace vesk::test
