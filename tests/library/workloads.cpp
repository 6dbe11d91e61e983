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
  template <class T>
  void Add(const T& value) {
    for (u8 byte : std::bit_cast<std::array<u8, sizeof(T)>>(value)) hash_ = (hash_ ^ byte) * 0x100000001B3;
  }
  void Add(f32 value) { Add(std::bit_cast<u32>(value == value ? value : kNaN)); }
  template <class T>
  void Add(const std::vector<T>& values) {
    for (const T& value : values) Add(value);
  }

  // A call that fails would leave a digest of nothing.
  template <class... Outputs>
  void Call(VeskStatus status, const Outputs&... outputs) {
    EXPECT_TRUE(status == StatusOk || status == StatusDivByZero) << "status " << status;
    Add(status);
    (Add(outputs), ...);
  }

  u64 Value() const { return hash_; }

 private:
  u64 hash_ = 0xCBF29CE484222325;
};

// Three planes in one array.
struct Planes {
  explicit Planes(size_t count) : all(3 * count), at{&all[0], &all[count], &all[2 * count]} {}
  Planes(size_t count, Random& random) : Planes(count) {
    for (f32& value : all) value = random.Float(-1, 1);
  }

  std::vector<f32> all;
  f32* const at[3];
};

// ---- Ray tracing

constexpr i32 kTriangles = 700;
constexpr ImageSize kBlock = {37, 29};
constexpr i32 kRays = kBlock.width * kBlock.height;
constexpr f32 kEye[3] = {0.5F, -1, 22};
constexpr f32 kFar = 1e30F;

struct Hits {
  explicit Hits(size_t count) : distance(count, kFar), weights(count), triangle(count) {}

  std::vector<f32> distance;
  Planes weights;
  std::vector<i32> triangle;
};

void Shade(const Scene& scene, const Planes& direction, const Hits& hits, const Planes& point, Digest& digest) {
  constexpr f32 kLight[3] = {-14, 9, 17};
  Random random(2);
  Planes normal(kRays), shadow(kRays), colour(kRays, random);
  std::vector<f32> facing(kRays), cosine(kRays), range(kRays), faceNormals(3 * kTriangles);
  std::vector<i32> lit = hits.triangle, occluder(kRays);
  const std::vector<f32> vertexNormals = random.Floats(scene.vertices.size(), -1, 1);

  digest.Call(veskTriangleNormal_32f(scene.vertices.data(), scene.triangles.data(), faceNormals.data(), kTriangles),
              faceNormals);
  digest.Call(veskSurfSmoothNormal_32f(vertexNormals.data(), scene.triangles.data(), lit.data(), hits.weights.at,
                                       normal.at, kRays, 4),
              normal.all);
  digest.Call(veskDot_32f_P3C1M(direction.at, normal.at, lit.data(), facing.data(), kRays), facing);
  digest.Call(veskSurfFlatNormal_32f(faceNormals.data(), lit.data(), normal.at, kRays), normal.all);
  digest.Call(veskDotChangeNorm_32f_IM(direction.at, lit.data(), normal.at, facing.data(), kRays), normal.all, facing);
  digest.Call(veskCastReflectionRay_32f(direction.at, lit.data(), normal.at, shadow.at, kRays), shadow.all);
  digest.Call(
      veskCastShadowSO_32f(kLight, facing.data(), normal.at, point.at, lit.data(), cosine.data(), shadow.at, kRays),
      lit, cosine, shadow.all);
  digest.Call(veskIntersectAnySO_32f(kLight, shadow.at, occluder.data(), lit.data(), kBlock.width, kBlock.height,
                                     &scene.context),
              occluder, lit);
  digest.Call(veskDistAttenuationSO_32f_M(kLight, point.at, lit.data(), range.data(), kRays), range);
  digest.Call(veskDiv_32f_C1IM(range.data(), lit.data(), cosine.data(), kRays), cosine);
  digest.Call(veskAddMulMul_32f_AC1P3IM(kLight, cosine.data(), normal.at, lit.data(), colour.at, kRays), colour.all);
  digest.Call(veskMul_32f_C1P3IM(range.data(), lit.data(), colour.at, kRays), colour.all);
  digest.Call(veskMul_32f_C1IM(facing.data(), lit.data(), range.data(), kRays), range);
  digest.Call(veskDiv_32f_C1IM(cosine.data(), hits.triangle.data(), range.data(), kRays), range);
}

// ---- Volumes

constexpr i32 kCodes[] = {InterNearest,      InterLinear,          InterCubicLagrange,
                          InterCubicBSpline, InterCubicCatmullRom, InterCubicB05C03};
constexpr VeskVolume kSource = {23, 14, 9};
constexpr VeskVolume kOnePlane = {71, 33, 1};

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
  for (i32 code : kCodes) {
    if (extent.depth == 1 && (code == InterCubicBSpline || code == InterCubicB05C03)) continue;
    const StridedVolume<T> dst({2 * extent.width - 5, extent.height + 3, extent.depth}, {.packed = true});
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
    digest.Call(veskGetResizeCuboid(src.Whole(), &covered, 1.73, 0.61, 1.1, 0.3, 2.2, -0.4, code), covered);
    std::vector<u8> buffer(bytes);
    digest.Call(ResizePacked(src.Origin(), src.Extent(), src.Step(), src.PlaneStep(), src.Whole(), dst.Origin(),
                             dst.Step(), dst.PlaneStep(), dst.Whole(), 1.73, 0.61, 1.1, 0.3, 2.2, -0.4, code,
                             buffer.data()));
    digest.Add(dst.Values());
    return ResizePlanes(src.Planes(), src.Extent(), src.Step(), src.Whole(), dst.Planes(), dst.Step(), dst.Whole(),
                        0.83, 1.19, 0.7, 1.1, 0, 0.6, code, buffer.data());
  });
}

template <class T, auto Remap>
void AddRemaps(Digest& digest) {
  const auto remap = [](const auto& src, const auto& dst, i32 code) {
    Random random(4);
    const auto positions = [&](i32 extent) {
      StridedVolume<f32> map(dst.Extent());
      map.Fill(
          [&](i32, i32, i32) { return random.Int(0, 7) == 0 ? random.Int(0, extent) : random.Double(-1, extent); });
      return map;
    };
    const StridedVolume<f32> maps[] = {positions(src.Extent().width), positions(src.Extent().height),
                                       positions(src.Extent().depth)};
    return Remap(src.Planes(), src.Extent(), src.Step(), src.Whole(), maps[0].Planes(), maps[1].Planes(),
                 maps[2].Planes(), maps[0].Step(), dst.Planes(), dst.Step(), dst.Extent(), code);
  };
  for (VeskVolume extent : {kSource, kOnePlane}) AddEachCode<T>(extent, digest, remap);
}

template <class T, auto Warp>
void AddWarps(Digest& digest) {
  const auto warp = [](const auto& src, const auto& dst, i32 code) {
    constexpr WarpAffineCoeffs3D kMatrix = {
        {{1.61, -0.37, 0.11, 3.3}, {0.19, 0.93, -0.13, -1.2}, {-0.07, 0.1, 1.03, 0.2}}};
    return Warp(src.Planes(), src.Extent(), src.Step(), src.Whole(), dst.Planes(), dst.Step(), dst.Whole(), &kMatrix,
                code, nullptr);
  };
  for (VeskVolume extent : {kSource, kOnePlane}) AddEachCode<T>(extent, digest, warp);
}

}  // namespace

Scene::Scene() : accel(kTriangles) {
  Random random(1);
  for (i32 t = 0; t < kTriangles; ++t) {
    const std::vector<f32> centre = random.Floats(3, -8, 8);
    const i32 flatAxis = t % 8;
    for (i32 i = 0; i < 9; ++i) vertices.push_back(centre[i % 3] + (i % 3 == flatAxis ? 0 : random.Float(-2, 2)));
    triangles.insert(triangles.end(), {3 * t, 3 * t + 1, 3 * t + 2, 0});
  }
  constexpr KDTreeBuildContext kSettings = {KDTreeAlgSAH, 24, 0.5F, 128, nullptr};
  i32 bytes = 0;
  EXPECT_EQ(veskSetBoundBox_32f(vertices.data(), 3 * kTriangles, &box), StatusOk);
  EXPECT_EQ(veskTriangleAccelInit(accel.data(), vertices.data(), triangles.data(), kTriangles), StatusOk);
  EXPECT_EQ(
      veskKDTreeBuildAlloc(&tree, vertices.data(), triangles.data(), 3 * kTriangles, kTriangles, &bytes, &kSettings),
      StatusOk);
  context = {&box, accel.data(), tree};
}

u64 BuildDigest(const Scene& scene) {
  static constexpr BoundBox kClip = {-5, -6, -3.3F, 4.1F, 7, 6};
  constexpr KDTreeBuildContext kSettings[] = {
      {KDTreeAlgSimple, 0, 0, 0, nullptr}, {KDTreeAlgSAH, 20, 1, 128, nullptr}, {KDTreeAlgSAH, 30, 0.4F, 128, &kClip}};
  Digest digest;
  digest.Add(scene.box);
  digest.Add(scene.accel);
  for (const KDTreeBuildContext& settings : kSettings) {
    KDTreeNode* tree = nullptr;
    i32 bytes = 0;
    digest.Call(veskKDTreeBuildAlloc(&tree, scene.vertices.data(), scene.triangles.data(), 3 * kTriangles, kTriangles,
                                     &bytes, &settings));
    digest.Add(std::vector<u8>(reinterpret_cast<u8*>(tree), reinterpret_cast<u8*>(tree) + bytes));
    veskKDTreeFree(tree);
  }
  return digest.Value();
}

u64 TraceDigest(const Scene& scene) {
  constexpr f32 kCorner[3] = {-0.5625F, -0.4F, -1}, kRight[3] = {0.03125F, 0, 0}, kDown[3] = {0, 0.031F, 0.001F};
  constexpr i32 kLayers = 4;
  const auto [width, height] = kBlock;
  Random random(5);
  Planes direction(kRays), point(kRays), scattered(kRays, random), next(kRays);
  Hits eye(kRays), bounce(kRays), layers(kLayers * kRays);
  Digest digest;

  digest.Call(veskCastEye_32f(kCorner, kRight, kDown, 0, 0, kBlock, direction.at, kBlock), direction.all);
  digest.Call(veskIntersectEyeSO_32f(kEye, direction.at, eye.distance.data(), eye.weights.at, eye.triangle.data(),
                                     &scene.context, width, height));
  digest.Call(veskIntersectMultipleSO_32f(kEye, direction.at, layers.distance.data(), layers.weights.at,
                                          layers.triangle.data(), width, height, kLayers, &scene.context));
  digest.Call(
      veskHitPoint3DEpsS0_32f_M(kEye, direction.at, eye.distance.data(), eye.triangle.data(), point.at, kRays, 0.9999F),
      point.all);
  digest.Call(veskIntersectMO_32f(point.at, scattered.at, bounce.distance.data(), bounce.weights.at,
                                  bounce.triangle.data(), &scene.context, width, height));
  digest.Call(veskHitPoint3DEpsM0_32f_M(point.at, scattered.at, bounce.distance.data(), bounce.triangle.data(), next.at,
                                        kRays, 0.9999F),
              next.all);
  for (const Hits* hits : {&eye, &layers, &bounce})
    digest.Call(StatusOk, hits->distance, hits->weights.all, hits->triangle);
  Shade(scene, direction, eye, point, digest);
  return digest.Value();
}

HarmonicsState::HarmonicsState(i32 mode) {
  i32 bytes = 0;
  EXPECT_EQ(veskSHGetSize_32f(15, mode, &bytes), StatusOk);
  words_.resize(bytes / sizeof(u64));
  EXPECT_EQ(veskSHInit_32f(reinterpret_cast<SHState_32f*>(words_.data()), 15, mode), StatusOk);
}

u64 HarmonicsDigest(const HarmonicsState& state) {
  constexpr i32 kCount = 71;
  Random random(6);
  const Planes directions(kCount, random), samples(kCount, random);
  const auto [x, y, z] = directions.at;
  Digest digest;
  for (u32 band = 0; band <= 15; ++band) {
    const size_t terms = (band + 1) * (band + 1);
    std::vector<f32> values(kCount * terms);
    Planes sums(terms), out(kCount);
    digest.Call(veskSHBand_32f(x, y, z, kCount, values.data(), band), values);
    digest.Call(veskSH_32f(x, y, z, kCount, values.data(), band, state.get()), values);
    digest.Call(veskSHTFwd_32f_C1I(x, y, z, samples.at[0], kCount, sums.at[0], band, state.get()), sums.all);
    digest.Call(veskSHTFwd_32f_C3P3I(x, y, z, samples.all.data(), kCount, sums.at, band, state.get()), sums.all);
    digest.Call(veskSHTFwd_32f_P3I(x, y, z, samples.at, kCount, sums.at, band, state.get()), sums.all);
    digest.Call(veskSHTInv_32f_C1(sums.at[1], band, x, y, z, out.at[0], kCount, state.get()), out.all);
    digest.Call(veskSHTInv_32f_P3(sums.at, band, x, y, z, out.at, kCount, state.get()), out.all);
    digest.Call(veskSHTInv_32f_P3C3(sums.at, band, x, y, z, out.all.data(), kCount, state.get()), out.all);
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
  const StridedVolume<i16> src = Noise<i16>({43, 12, 8}), dst({37, 7, 4});
  Random random(7);
  Digest digest;
  for (VeskVolume size : {VeskVolume{3, 3, 3}, VeskVolume{5, 5, 5}, VeskVolume{7, 2, 3}}) {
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

u64 WarpDigest() {
  Digest digest;
  AddWarps<u8, veskWarpAffine_8u_C1PV>(digest);
  AddWarps<u16, veskWarpAffine_16u_C1PV>(digest);
  AddWarps<f32, veskWarpAffine_32f_C1PV>(digest);
  return digest.Value();
}

}  // namespace vesk::test
