// What the tests of the remap and of the warp share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/bits.h"
#include "tests/support/sparse.h"
#include "tests/volume/remap/formula.h"

namespace vesk::test {

using VoxelTypes = testing::Types<u8, u16, f32>;
using IntegerVoxelTypes = testing::Types<u8, u16>;

// A third of the voxels are zero: beside them, a float result shows the last bits of its position and weights.
template <class T>
StridedVolume<T> Noise(VeskVolume extent, Strides strides = {}) {
  Random random(7);
  StridedVolume<T> volume(extent, strides);
  volume.Fill([&](i32, i32, i32) { return random.Int(0, 2) == 0 ? T{} : random.Element<T>(); });
  return volume;
}

// Spoils a sound call.
template <class Call>
struct StatusCase {
  const char* name;
  VeskStatus status;
  void (*spoil)(Call& call);
};

// The cases come in the order of the checks: each gives its status alone, and still does with all later ones applied.
template <class Call, class T>
void ExpectRefusalsInOrder(const Call& sound, const StridedVolume<T>& dst, const std::vector<StatusCase<Call>>& cases) {
  Call all = sound;
  for (auto it = cases.rbegin(); it != cases.rend(); ++it) {
    Call alone = sound;
    it->spoil(alone);
    it->spoil(all);
    EXPECT_EQ(alone.Run(), it->status) << it->name;
    EXPECT_EQ(all.Run(), it->status) << it->name << ", with the later faults";
  }
  EXPECT_TRUE(IsUnwritten(dst));
  EXPECT_EQ(sound.Run(), StatusOk);
}

// Sets one argument of a sound call to the last value that its check accepts or, past it, to the first that it refuses.
template <class Call>
struct LimitCase {
  const char* name;
  VeskStatus refused;
  void (*set)(Call& call, bool past);
};

// Each limit alone: on it the call succeeds, one step past it the call gives its status and writes nothing.
template <class Call, class T>
void ExpectLimitsHeld(const Call& sound, const StridedVolume<T>& dst, const std::vector<LimitCase<Call>>& cases) {
  for (const bool past : {true, false}) {
    for (const LimitCase<Call>& limit : cases) {
      Call call = sound;
      limit.set(call, past);
      EXPECT_EQ(call.Run(), past ? limit.refused : StatusOk) << limit.name << (past ? ", past the limit" : "");
    }
    if (past) {
      EXPECT_TRUE(IsUnwritten(dst));
    }
  }
}

// The limits of the source and of its box that the remap and the warp share. The origin of the box is held against the
// extent of the volume on its own axis, so the source should differ in size along each.
template <class Call>
std::vector<LimitCase<Call>> SourceLimits() {
  return {
      {"source width", StatusBadSize, [](Call& c, bool past) { c.srcVolume.width = past ? 0 : 1; }},
      {"source height", StatusBadSize, [](Call& c, bool past) { c.srcVolume.height = past ? 0 : 1; }},
      {"source depth", StatusBadSize, [](Call& c, bool past) { c.srcVolume.depth = past ? 0 : 1; }},
      {"source box x", StatusBadSize, [](Call& c, bool past) { c.srcVoi.x = past ? -1 : 0; }},
      {"source box y", StatusBadSize, [](Call& c, bool past) { c.srcVoi.y = past ? -1 : 0; }},
      {"source box z", StatusBadSize, [](Call& c, bool past) { c.srcVoi.z = past ? -1 : 0; }},
      {"source box width", StatusBadSize, [](Call& c, bool past) { c.srcVoi.width = past ? 0 : 1; }},
      {"source box height", StatusBadSize, [](Call& c, bool past) { c.srcVoi.height = past ? 0 : 1; }},
      {"source box depth", StatusBadSize, [](Call& c, bool past) { c.srcVoi.depth = past ? 0 : 1; }},
      {"source box x inside", StatusNoIntersection,
       [](Call& c, bool past) { c.srcVoi.x = c.srcVolume.width - (past ? 0 : 1); }},
      {"source box y inside", StatusNoIntersection,
       [](Call& c, bool past) { c.srcVoi.y = c.srcVolume.height - (past ? 0 : 1); }},
      {"source box z inside", StatusNoIntersection,
       [](Call& c, bool past) { c.srcVoi.z = c.srcVolume.depth - (past ? 0 : 1); }},
  };
}

// The codes beside each accepted one, and those that only the image engines know: whether a call on a volume, and one
// on a single plane, which the image engines take, accepts each.
struct CodeCase {
  i32 code;
  bool volume, plane;
};
constexpr CodeCase kCodeCases[] = {{-1, false, false},
                                   {0, false, false},
                                   {InterNearest, true, true},
                                   {InterLinear, true, true},
                                   {3, false, false},
                                   {InterCubicLagrange, true, true},
                                   {InterCubicBSpline, true, false},
                                   {InterCubicCatmullRom, true, true},
                                   {InterCubicB05C03, true, false},
                                   {8, false, false},
                                   {InterLanczos, false, false},
                                   {i32{InterNearest} | InterSmoothEdge, false, false}};

template <class T>
constexpr T* kNullPlanes[8] = {};

// The volume's plane pointers, with that of plane z null.
template <class T>
std::vector<T*> WithoutPlane(const StridedVolume<T>& volume, i32 z) {
  std::vector<T*> planes(volume.Planes(), volume.Planes() + volume.Extent().depth);
  planes[z] = nullptr;
  return planes;
}

// run(planes, srcVoi, code) returns the status of a call on `src`, which is 6 planes deep. The boxes take each plane
// near either end alone, plane 1 included, where the taps reach past the box or turn back at the volume's first plane.
template <class T, class Run>
void ExpectOnlyReachedPlanesNeeded(const StridedVolume<T>& src, Run run) {
  const struct {
    i32 code, z, depth;
    std::string needed;
  } cases[] = {{InterNearest, 2, 1, "..x..."},         {InterNearest, 5, 1, ".....x"},
               {InterLinear, 2, 2, "..xx.."},          {InterLinear, 2, 1, ".xx..."},
               {InterLinear, 0, 1, "x....."},          {InterLinear, 1, 1, "xx...."},
               {InterLinear, 5, 1, "....xx"},          {InterCubicBSpline, 2, 2, ".xxx.."},
               {InterCubicLagrange, 0, 1, "xxx..."},   {InterCubicLagrange, 0, 2, "xxx..."},
               {InterCubicLagrange, 1, 1, "xx...."},   {InterCubicBSpline, 1, 2, "xxx..."},
               {InterCubicCatmullRom, 0, 4, "xxxx.."}, {InterCubicCatmullRom, 5, 1, "....xx"},
               {InterCubicB05C03, 4, 9, "...xxx"},     {InterCubicB05C03, 0, 6, "xxxxxx"}};
  for (const auto& [code, z, depth, needed] : cases) {
    for (i32 plane = 0; plane < 6; ++plane) {
      EXPECT_EQ(run(WithoutPlane(src, plane).data(), VeskCuboid{0, 0, z, 9, 9, depth}, code),
                needed[plane] == 'x' ? StatusNullPointer : StatusOk)
          << "code " << code << ", planes " << needed << ", null plane " << plane;
    }
  }
}

// needed[a] marks with 'x' the planes of plane array a that a sound call uses. With each of `planes` alone null in each
// array, run(a, plane) makes the call on a fresh destination and returns its status and whether it wrote nothing.
template <class Run>
void ExpectEveryUsedPlaneNeeded(const std::vector<std::pair<const char*, std::string>>& needed,
                                std::initializer_list<i32> planes, Run run) {
  for (size_t a = 0; a < needed.size(); ++a) {
    const auto& [array, marks] = needed[a];
    for (const i32 plane : planes) {
      if (plane >= static_cast<i32>(marks.size())) continue;
      const bool used = marks[plane] == 'x';
      const auto [status, unwritten] = run(a, plane);
      EXPECT_EQ(status, used ? StatusNullPointer : StatusOk) << array << " " << marks << ", null plane " << plane;
      EXPECT_EQ(unwritten, used) << array << " " << marks << ", null plane " << plane;
    }
  }
}

// A u8 source that reaches past 2^24 voxels along one axis, where its box starts at 2^24 + 1 and ends at 2^24 + 3: a
// float holds neither end, and rounds both away from the box. Along the other axes it is 2 voxels wide and its box
// whole. The voxel at 2^24 + k along the axis and 1 along the others holds 10 + k. Rows, and planes along x and y,
// alias: the step is 0, or 1 byte for far rows.
class FarSource {
 public:
  static constexpr i32 kFar = 1 << 24;

  explicit FarSource(int axis) : axis_(axis) {
    if (axis != 2) {
      // Voxel (x, y) lies at x + y in a row of its own.
      voxels_.assign(kFar + 5, 0);
      for (i32 k = 0; k < 4; ++k) voxels_[kFar + k + axis] = static_cast<u8>(10 + k);
      planes_ = {voxels_.data(), voxels_.data()};
      return;
    }
#ifdef VESK_HAS_SPARSE_MEMORY
    // Only the planes of the box, and those beside it, hold pointers; the others are null.
    voxels_ = {10, 10, 11, 11, 12, 12, 13, 13};
    pointers_.emplace(sizeof(u8*) * (kFar + 4));
    u8** const planes = reinterpret_cast<u8**>(pointers_->data());
    for (i32 k = 0; k < 4; ++k) planes[kFar + k] = voxels_.data() + 2 * k;
#endif
  }

  // False where the source cannot be made: far planes need a sparse array of pointers.
  bool Made() const {
#ifdef VESK_HAS_SPARSE_MEMORY
    return true;
#else
    return axis_ != 2;
#endif
  }

  const u8* const* Planes() const {
#ifdef VESK_HAS_SPARSE_MEMORY
    if (axis_ == 2) return reinterpret_cast<const u8* const*>(pointers_->data());
#endif
    return planes_.data();
  }
  i32 Step() const { return axis_ == 1 ? 1 : 0; }
  VeskVolume Extent() const {
    i32 extent[] = {2, 2, 2};
    extent[axis_] = kFar + 4;
    return {extent[0], extent[1], extent[2]};
  }
  VeskCuboid Box() const {
    i32 origin[] = {0, 0, 0}, size[] = {2, 2, 2};
    origin[axis_] = kFar + 1;
    size[axis_] = 3;
    return {origin[0], origin[1], origin[2], size[0], size[1], size[2]};
  }

  // A position at `far` along the axis, and at the last voxel along the others.
  Xyz At(f64 far) const {
    Xyz p = {1, 1, 1};
    p[axis_] = far;
    return p;
  }

 private:
  int axis_;
  std::vector<u8> voxels_;
  std::array<const u8*, 2> planes_ = {};
#ifdef VESK_HAS_SPARSE_MEMORY
  std::optional<SparseBytes> pointers_;
#endif
};

}  // namespace vesk::test
