// Builds and traces a knobbly ball of about 130,000 triangles.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "bench/support.h"
#include "tests/support/scene.h"

namespace vesk::bench {
namespace {

using namespace test;

constexpr i32 kSide = 512;
constexpr i32 kRays = kSide * kSide;
constexpr f32 kFar = 1e30F;
constexpr Point kEye = {0.9F, 0.7F, 3.1F}, kLight = {-2.5F, 3, 2};
constexpr KDTreeBuildContext kFastToTrace = Sah(0.5F, 30);

// The radius swings between 0.70 and 1, which makes the knobs. There are 181 rings of 360
// vertices, and 180 * 360 * 2 = 129,600 triangles between them.
TestMesh Ball() {
  constexpr i32 kRings = 180, kSegments = 360;
  TestMesh mesh;
  for (i32 ring = 0; ring <= kRings; ++ring) {
    for (i32 segment = 0; segment < kSegments; ++segment) {
      const f64 theta = std::numbers::pi * ring / kRings, phi = 2 * std::numbers::pi * segment / kSegments;
      const f64 radius = 0.85 + 0.15 * std::sin(7 * theta) * std::sin(6 * phi);
      for (f64 unit : {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)}) {
        mesh.vertices.push_back(static_cast<f32>(radius * unit));
      }
      // The last ring only closes the strip before it; triangles begun here would point past the
      // last vertex.
      if (ring == kRings) continue;
      // The remainder joins segment 359 back to segment 0, so the seam needs no second set of
      // vertices.
      const i32 here = ring * kSegments + segment, next = ring * kSegments + (segment + 1) % kSegments;
      mesh.AddTriangle(here, next, here + kSegments);
      mesh.AddTriangle(next, next + kSegments, here + kSegments);
    }
  }
  return mesh;
}

// A scene, and what the eye sees of it.
struct Frame {
  // Looks once at the start, so that the hits are already filled in for a benchmark that only
  // reads them.
  Frame() { Look(); }

  VeskStatus Look() {
    // The distances go in as limits and come out as results. Without the refill, a second look
    // would start from the hits of the first.
    std::fill(hits.dist.begin(), hits.dist.end(), kFar);
    return veskIntersectEyeSO_32f(kEye.data(), view, hits.dist.data(), hits.Weights(), hits.triangle.data(),
                                  &scene.context, kSide, kSide);
  }

  Scene scene{Ball(), kFastToTrace};
  Vectors view = CameraRays(kEye, 1.2F, {kSide, kSide});
  Hits hits{kRays, kFar};
};

void BuildTree(benchmark::State& state) {
  const TestMesh mesh = Ball();
  // The tree is a temporary that dies within the call, so the time covers its destruction as well
  // as its building.
  Measure(state, mesh.TriangleCount(), [&] { return Tree(mesh, kFastToTrace).status; });
}

void EyeRays(benchmark::State& state) {
  Frame frame;
  Measure(state, kRays, [&] { return frame.Look(); });
}

void ShadowRays(benchmark::State& state) {
  const Frame frame;
  // With the light subtracted from the eye, the "hit points" computed below are already vectors
  // from the light to the surfaces. The factor 0.9999 ends them just short of the surface they
  // lead to.
  const Point eyeFromLight = {kEye[0] - kLight[0], kEye[1] - kLight[1], kEye[2] - kLight[2]};
  const Vectors beams(kRays);
  const std::vector<i32>& seen = frame.hits.triangle;
  veskHitPoint3DEpsS0_32f_M(eyeFromLight.data(), frame.view, frame.hits.dist.data(), seen.data(), beams, kRays,
                            0.9999F);
  std::vector<i32> mask, occluder(kRays);
  // Only eye rays that hit something have a beam to trace, so the rate counts those and not all
  // kRays.
  Measure(state, std::count_if(seen.begin(), seen.end(), [](i32 triangle) { return triangle >= 0; }), [&] {
    // The mask is handed over as writable data, so each round starts from a fresh copy of what the
    // eye saw. The copy is part of the measured time.
    mask = seen;
    return veskIntersectAnySO_32f(kLight.data(), beams, occluder.data(), mask.data(), kSide, kSide,
                                  &frame.scene.context);
  });
}

void ScatteredRays(benchmark::State& state) {
  const Scene scene(Ball(), kFastToTrace);
  const Vectors origins = RandomVectors(kRays, 1, 1), rays = RandomVectors(kRays, 1, 2);
  Hits hits(kRays, kFar);
  Measure(state, kRays, [&] {
    std::fill(hits.dist.begin(), hits.dist.end(), kFar);
    return veskIntersectMO_32f(origins, rays, hits.dist.data(), hits.Weights(), hits.triangle.data(), &scene.context,
                               kSide, kSide);
  });
}

void FourLayers(benchmark::State& state) {
  constexpr i32 kLayers = 4;
  const Frame frame;
  Hits hits(size_t{kLayers} * kRays, kFar);
  Measure(state, kRays, [&] {
    // Only the first layer's distances are reset, one for each ray, although the array holds four
    // layers. The rate likewise counts rays, not hits.
    std::fill_n(hits.dist.begin(), kRays, kFar);
    return veskIntersectMultipleSO_32f(kEye.data(), frame.view, hits.dist.data(), hits.Weights(), hits.triangle.data(),
                                       kSide, kSide, kLayers, &frame.scene.context);
  });
}

BENCHMARK(BuildTree);
BENCHMARK(EyeRays);
BENCHMARK(ShadowRays);
BENCHMARK(ScatteredRays);
BENCHMARK(FourLayers);

}  // namespace
}  // namespace vesk::bench
