// Arithmetic on whole blocks of rays: new rays, hit points and shading terms, most of it under a mask.
#include <bit>
#include <cmath>
#include <limits>

#include "raytrace/vec3.h"
#include "vesk/vesk.h"

namespace vesk {
namespace {

// Light that grazes a surface more flatly than this does not reach it: pi / 1800.
constexpr f64 kGrazingLimit = 0.0017453292F;

constexpr f32 kInfinity = std::numeric_limits<f32>::infinity();
// A quiet NaN with its sign bit set, written as bits so that the stored result does not depend on
// how a NaN is produced.
constexpr f32 kZeroOverZero = std::bit_cast<f32>(0xFFC00000U);

// The first pixel of a block.
f64 BlockStart(i32 block, i32 size) { return static_cast<f64>(i64{block} * size); }

// Puts each point at origin + dir * eps * dist, so eps scales the distance and is not an offset:
// with eps 0.999 and dist 10 the point lies 9.99 direction lengths out. Masked rays get a zero
// vector, and originOf is not called for them.
template <class OriginOf>
void HitPoints(OriginOf originOf, Planes<const f32> dir, const f32* dist, const i32* mask, Planes<f32> hit, i32 len,
               f64 eps) {
  for (i32 i = 0; i < len; ++i) hit.Set(i, mask[i] < 0 ? Vec3d{} : dir.Get(i) * eps * dist[i] + originOf(i));
}

// Callers multiply by this instead of selecting, so a masked negative product becomes -0, and an
// infinite or NaN product becomes NaN.
f64 MaskFactor(i32 mask) { return mask < 0 ? 0 : 1; }

// Looks at the sign of the dividend alone: 1 over -0 gives plus infinity. Zero and NaN fail both
// comparisons and give kZeroOverZero.
f32 OverZero(f32 dividend) { return dividend > 0 ? kInfinity : dividend < 0 ? -kInfinity : kZeroOverZero; }

}  // namespace
}  // namespace vesk

using namespace vesk;

extern "C" VeskStatus veskCastEye_32f(const f32 origin[3], const f32 dW[3], const f32 dH[3], i32 wB, i32 hB,
                                      ImageSize cBlock, f32* const dir[3], ImageSize blockSize) {
  if (dir == nullptr) return StatusNullPointer;
  if (blockSize.width < 1 || blockSize.height < 1) return StatusOk;
  const Planes directions(dir);
  if (AnyNull(origin, dW, dH, directions)) return StatusNullPointer;

  const Vec3d corner = Widen(origin), right = Widen(dW), down = Widen(dH);
  // The offset counts in cBlock, the nominal block size, while blockSize sets only how many pixels
  // are written. A narrower block thus keeps its place: block 2 of width 16 starts at pixel 32,
  // whatever blockSize.width is.
  const f64 left = BlockStart(wB, cBlock.width), top = BlockStart(hB, cBlock.height);
  for (i32 y = 0; y < blockSize.height; ++y) {
    const Vec3d rowStart = down * (top + y) + corner;
    const ptrdiff_t row = ptrdiff_t{y} * blockSize.width;
    // Rows are packed by blockSize.width without gaps. The directions are not normalised.
    for (i32 x = 0; x < blockSize.width; ++x) directions.Set(row + x, right * (left + x) + rowStart);
  }
  return StatusOk;
}

extern "C" VeskStatus veskCastReflectionRay_32f(const f32* const inc[3], const i32* mask, const f32* const norm[3],
                                                f32* const refl[3], i32 len) {
  // The arrays of plane pointers must be there even for an empty call, but the planes in them are
  // checked only once len is known to be positive.
  if (AnyNull(inc, mask, norm, refl)) return StatusNullPointer;
  if (len < 1) return StatusOk;
  const Planes incoming(inc), normals(norm);
  const Planes reflected(refl);
  if (AnyNull(incoming, normals, reflected)) return StatusNullPointer;

  for (i32 i = 0; i < len; ++i) {
    const Vec3d ray = incoming.Get(i), normal = normals.Get(i);
    // Takes the normal to have unit length; the ray then keeps its own length. Ray (1, -1, 0) on
    // normal (0, 1, 0) has dot -1 and becomes (1, 1, 0). Negating the normal changes nothing, as
    // it enters twice.
    reflected.Set(i, mask[i] < 0 ? Vec3d{} : ray - normal * (2 * DotXLast(ray, normal)));
  }
  return StatusOk;
}

extern "C" VeskStatus veskCastShadowSO_32f(const f32 light[3], const f32* surfDotIn, const f32* const norm[3],
                                           const f32* const hit[3], i32* mask, f32* dotRay, f32* const dir[3],
                                           i32 len) {
  if (AnyNull(surfDotIn, norm, hit, mask, dir, dotRay)) return StatusNullPointer;
  if (len < 1) return StatusOk;
  const Planes normals(norm), points(hit);
  const Planes directions(dir);
  if (AnyNull(light, normals, points, directions)) return StatusNullPointer;

  const Vec3d source = Widen(light);
  for (i32 i = 0; i < len; ++i) {
    // Masked and unlit rays both keep this zero. It is written before the hit point and the normal
    // are read, so dir must not share planes with hit or norm.
    directions.Set(i, {});
    if (mask[i] < 0) {
      dotRay[i] = 0;
      continue;
    }
    // Runs from the light to the surface and is not normalised, so the dot below grows with the
    // distance.
    const Vec3d beam = points.Get(i) - source;
    const f64 dot = DotXLast(normals.Get(i), beam);
    // Equal signs mean that the viewing ray and the light meet the same side of the surface. With
    // normal (0, 0, 1) and beam (0, 0, -5) the dot is -5: a surfDotIn of -0.7 gives 3.5, lit with
    // dotRay 5, while 0.7 gives -3.5, unlit. A NaN dot counts as unlit.
    const bool lit = std::abs(dot) >= kGrazingLimit && surfDotIn[i] * dot > 0;
    dotRay[i] = lit ? static_cast<f32>(std::abs(dot)) : 0;
    if (lit) {
      directions.Set(i, beam);
    } else {
      // The mask is both input and output: a later step that takes it skips the unlit rays too.
      mask[i] = -1;
    }
  }
  return StatusOk;
}

extern "C" VeskStatus veskHitPoint3DEpsS0_32f_M(const f32 org[3], const f32* const dir[3], const f32* dist,
                                                const i32* mask, f32* const hit[3], i32 len, f32 eps) {
  if (AnyNull(dist, mask, dir, hit)) return StatusNullPointer;
  if (len < 1) return StatusOk;
  if (AnyNull(org, Planes(dir), Planes(hit))) return StatusNullPointer;
  // One origin serves all rays, so it is widened once and captured by value.
  HitPoints([origin = Widen(org)](i32) { return origin; }, Planes(dir), dist, mask, Planes(hit), len, eps);
  return StatusOk;
}

extern "C" VeskStatus veskHitPoint3DEpsM0_32f_M(const f32* const org[3], const f32* const dir[3], const f32* dist,
                                                const i32* mask, f32* const hit[3], i32 len, f32 eps) {
  if (AnyNull(dist, mask, dir, hit, org)) return StatusNullPointer;
  if (len < 1) return StatusOk;
  if (AnyNull(Planes(org), Planes(dir), Planes(hit))) return StatusNullPointer;
  HitPoints([origins = Planes(org)](i32 i) { return origins.Get(i); }, Planes(dir), dist, mask, Planes(hit), len, eps);
  return StatusOk;
}

extern "C" VeskStatus veskDot_32f_P3C1M(const f32* const a[3], const f32* const b[3], const i32* mask, f32* dot,
                                        i32 len) {
  if (AnyNull(a, b, mask, dot)) return StatusNullPointer;
  if (len < 1) return StatusOk;
  const Planes first(a), second(b);
  if (AnyNull(first, second)) return StatusNullPointer;

  for (i32 i = 0; i < len; ++i) dot[i] = mask[i] < 0 ? 0 : static_cast<f32>(Dot(first.Get(i), second.Get(i)));
  return StatusOk;
}

// Turns each normal against its ray, in place, so that the stored dot is not positive: a dot of
// 0.5 negates the normal and stores -0.5. Masked entries store 0 and leave the normal as it was.
extern "C" VeskStatus veskDotChangeNorm_32f_IM(const f32* const dir[3], const i32* mask, f32* const norm[3], f32* dot,
                                               i32 len) {
  if (AnyNull(dir, mask, norm, dot)) return StatusNullPointer;
  if (len < 1) return StatusOk;
  const Planes directions(dir);
  const Planes normals(norm);
  if (AnyNull(directions, normals)) return StatusNullPointer;

  for (i32 i = 0; i < len; ++i) {
    if (mask[i] < 0) {
      dot[i] = 0;
      continue;
    }
    const Vec3d normal = normals.Get(i);
    const f64 facing = Dot(directions.Get(i), normal);
    const f64 turn = facing > 0 ? -1 : 1;
    normals.Set(i, normal * turn);
    dot[i] = static_cast<f32>(facing * turn);
  }
  return StatusOk;
}

extern "C" VeskStatus veskDistAttenuationSO_32f_M(const f32 point[3], const f32* const hit[3], const i32* mask,
                                                  f32* dist, i32 len) {
  if (AnyNull(hit, mask, dist)) return StatusNullPointer;
  if (len < 1) return StatusOk;
  const Planes points(hit);
  if (AnyNull(point, points)) return StatusNullPointer;

  const Vec3d source = Widen(point);
  for (i32 i = 0; i < len; ++i) {
    const Vec3d beam = points.Get(i) - source;
    const f64 squared = Dot(beam, beam);
    // Distances below 1 are raised to 1, as are masked entries, so dividing by the result cannot
    // enlarge a value or divide by zero. Beam (3, 4, 0) gives 5, and (0.3, 0.4, 0) gives 1.
    dist[i] = mask[i] < 0 || squared < 1 ? 1 : static_cast<f32>(std::sqrt(squared));
  }
  return StatusOk;
}

extern "C" VeskStatus veskMul_32f_C1IM(const f32* src, const i32* mask, f32* srcDst, i32 len) {
  if (AnyNull(src, mask, srcDst)) return StatusNullPointer;
  // The product of two floats is exact in f64, so the only rounding is the one on storing.
  for (i32 i = 0; i < len; ++i) srcDst[i] = static_cast<f32>(f64{srcDst[i]} * src[i] * MaskFactor(mask[i]));
  return StatusOk;
}

extern "C" VeskStatus veskMul_32f_C1P3IM(const f32* src, const i32* mask, f32* const srcDst[3], i32 len) {
  if (AnyNull(src, mask, srcDst)) return StatusNullPointer;
  if (len < 1) return StatusOk;
  const Planes colours(srcDst);
  if (colours == nullptr) return StatusNullPointer;

  for (i32 i = 0; i < len; ++i) colours.Set(i, colours.Get(i) * src[i] * MaskFactor(mask[i]));
  return StatusOk;
}

extern "C" VeskStatus veskDiv_32f_C1IM(const f32* src, const i32* mask, f32* srcDst, i32 len) {
  if (AnyNull(src, srcDst)) return StatusNullPointer;
  if (len < 1) return StatusOk;
  if (mask == nullptr) return StatusNullPointer;

  // A zero divisor does not stop the loop: every element is written, and the status reports it
  // afterwards. Masked elements become 0 and do not count, even if their divisor is zero.
  bool anyZero = false;
  for (i32 i = 0; i < len; ++i) {
    const f32 dividend = srcDst[i], divisor = src[i];
    anyZero |= mask[i] >= 0 && divisor == 0;
    srcDst[i] = mask[i] < 0 ? 0 : divisor == 0 ? OverZero(dividend) : static_cast<f32>(f64{dividend} / divisor);
  }
  return anyZero ? StatusDivByZero : StatusOk;
}

extern "C" VeskStatus veskAddMulMul_32f_AC1P3IM(const f32 point[3], const f32* src0, const f32* const src1[3],
                                                const i32* mask, f32* const srcDst[3], i32 len) {
  if (AnyNull(src0, src1, mask, srcDst)) return StatusNullPointer;
  if (len < 1) return StatusOk;
  const Planes colours(src1);
  const Planes sums(srcDst);
  if (AnyNull(point, colours, sums)) return StatusNullPointer;

  const Vec3d tint = Widen(point);
  for (i32 i = 0; i < len; ++i) {
    // A masked sum stays as it is, unlike in the masked products, which turn to zero. With point
    // (1, 0.5, 0), src1 (0.2, 0.4, 0.6) and src0 2, the sum grows by (0.4, 0.4, 0).
    if (mask[i] >= 0) sums.Set(i, tint * colours.Get(i) * src0[i] + sums.Get(i));
  }
  return StatusOk;
}
