/*
 * vesk 8.1: ray tracing over triangle meshes, real spherical harmonics, and 3D volume resize, filter, remap and
 * affine warp. This header is the whole interface and its reference manual. It is valid C99 and C++.
 *
 * What holds for every function:
 *
 * - All memory is the caller's. The library keeps no state, so any number of threads may call it at once as long as
 *   none writes what another uses. Only the KD-tree build and the warp of a one-plane volume allocate.
 * - Arguments are checked in the order that a function's statuses are listed, and the first failure is returned with
 *   nothing written. A pointer that the call would use must not be null (StatusNullPointer).
 * - Results are the same to the bit on every platform, given the default floating-point environment (round to
 *   nearest, denormals kept). Only the sign and payload of a NaN result may differ.
 * - Steps are in bytes.
 *
 * Names end in the element type (8u, 16u, 16s, 32f) and the layouts of the operands: C1 one channel, C3 three
 * interleaved channels, P3 three planes, V a packed volume, PV a volume given as one pointer per plane. A final I
 * means in place and M under a per-ray mask. SO (or S0) is one origin for all rays, MO (or M0) one origin per ray.
 */
#ifndef VESK_VESK_H
#define VESK_VESK_H

#include <stdint.h>

#if defined(__GNUC__) && !defined(_WIN32)
#define VESK_API __attribute__((visibility("default")))
#else
#define VESK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------------------------------------------------
 * Statuses, shared records and the version
 * ------------------------------------------------------------------------------------------------------------------ */

/* Zero is success, a negative value an error and a positive value a warning. */
typedef int32_t VeskStatus;

enum {
  StatusOk = 0,

  StatusNothingToDo = 1,      /* The destination region of a resize is empty; nothing was written. */
  StatusDivByZero = 6,        /* A divisor was zero; every result was written, those as infinity or NaN. */
  StatusRoiOutsideImage = 29, /* The source box starts outside a one-plane source; nothing was written. */
  StatusNoDstOverlap = 30,    /* A warped one-plane source covers no destination pixel; nothing was written. */
  StatusNoIntersection = 40,  /* The source box starts outside the source volume; nothing was written. */

  StatusInternalError = -2,     /* A KD-tree split gave other child counts than planned. */
  StatusNoMemory = -4,          /* An allocation failed, or the KD-tree memory budget is too small to begin. */
  StatusBadArg = -5,            /* The KD-tree build algorithm is unknown. */
  StatusBadSize = -6,           /* A size, count, extent, origin or index is out of range. */
  StatusBandOutOfRange = -7,    /* A spherical-harmonic band is too high, or the mode is unknown. */
  StatusNullPointer = -8,       /* A required pointer is null. */
  StatusMemAlloc = -9,          /* The KD-tree memory budget ran out during the build. */
  StatusOutOfRange = -11,       /* A KD-tree build parameter is out of range. */
  StatusBadStep = -14,          /* A row step is below 1 where it must be positive. */
  StatusBadInterpolation = -22, /* The interpolation code is not one that the function accepts. */
  StatusBadResizeFactor = -23,  /* A resize factor is not usable. */
  StatusBadChannelCount = -53,  /* The channel count is not 1. */
  StatusBadCoeffs = -56,        /* The matrix is singular, degenerate or not finite. */
  StatusRoiTooSmall = -57       /* The source box, cut to a one-plane source, is under two pixels wide or high. */
};

/* The extent of an image or of a block of rays. */
typedef struct ImageSize {
  int32_t width, height;
} ImageSize;

/* The extent of a volume, in voxels. */
typedef struct VeskVolume {
  int32_t width, height, depth;
} VeskVolume;

/* A box of voxels. Its origin is in the coordinates of the whole volume. */
typedef struct VeskCuboid {
  int32_t x, y, z;
  int32_t width, height, depth;
} VeskCuboid;

/* One voxel position. */
typedef struct VeskPoint {
  int32_t x, y, z;
} VeskPoint;

/* Interpolation codes. The volume functions accept exactly these six. */
enum {
  InterNearest = 1,         /* The nearest voxel, copied. */
  InterLinear = 2,          /* Trilinear. */
  InterCubicLagrange = 4,   /* The cubic through four samples; interpolates. */
  InterCubicBSpline = 5,    /* The cubic B-spline without a prefilter; smooths and never overshoots. */
  InterCubicCatmullRom = 6, /* Catmull-Rom; interpolates, and is the sharpest. */
  InterCubicB05C03 = 7      /* The two-parameter cubic with B = 0.5 and C = 0.3; between the last two. */
};

/* Codes of the library's own image engines. Every function below refuses them with StatusBadInterpolation. */
enum {
  InterLanczos = 16,                /* Six taps, three lobes. */
  InterSmoothEdge = -2147483647 - 1 /* A flag, bit 31. */
};

typedef struct VeskLibVersion {
  int32_t major, minor, majorBuild, build;
  char targetCpu[4]; /* The build code, "zt": one generic build for every processor of its class. */
  const char* name;
  const char* version;
  const char* buildDate;
} VeskLibVersion;

/* Returns the library's version: a constant record, the same on every call. It cannot fail. */
VESK_API const VeskLibVersion* veskGetLibVersion(void);

/* ---------------------------------------------------------------------------------------------------------------------
 * Ray tracing
 * ------------------------------------------------------------------------------------------------------------------ */

/*
 * A frame, in the order of its calls: veskSetBoundBox_32f, veskTriangleAccelInit and veskKDTreeBuildAlloc make the
 * three records of a VeskIntersectContext; veskCastEye_32f makes the rays; veskIntersectEyeSO_32f finds what they hit.
 * Its triangle indices are then the mask for hit points, normals, shadow rays and shading.
 *
 * - A mesh is three floats for each vertex, and four integers for each triangle: the indices of its corners V0, V1 and
 *   V2, and a word that is never read. Only the SAH build checks the indices.
 * - Per-ray vectors are planar: three pointers, to the x, y and z of all rays. Each plane, like every other per-ray
 *   array, has one element for each ray. Except in the intersection functions, an output may be the very array
 *   of an input.
 * - A mask has one integer for each ray. A negative one marks the ray as masked, any other as active.
 * - A ray's points are origin + t * direction. Directions need not have unit length, and a distance is a value of t.
 * - Arithmetic is in double precision, and a result is rounded to float when it is stored.
 * - Thresholds are absolute and suit meshes of about unit size or larger.
 * - Unless a function says otherwise, its statuses are: StatusNullPointer; StatusOk with nothing written for a count,
 *   width or height below 1; StatusOk. The pointers inside a table of planes or a context, and the arguments that a
 *   function lists as "tested last", are tested only after the count: they may be null when there is nothing to do.
 */

typedef struct BoundBox {
  float minX, minY, minZ;
  float maxX, maxY, maxZ;
} BoundBox;

/*
 * A triangle prepared for intersection. With e1 = V0 - V2, e2 = V1 - V2 and N = e1 x e2, k is the axis on which N is
 * largest, p < q are the other two, and s is -1 if k is y and 1 otherwise. A triangle without area is ten zero words.
 */
typedef struct TriangleAccel {
  uint32_t code;  /* k << 4 | p << 2 | q; with bit 31 if |N[p]| and |N[q]| are below 2^-52, and then nP = nQ = 0. */
  float nP;       /* N[p] / N[k] */
  float planeK;   /* V2[k] */
  float nQ;       /* N[q] / N[k] */
  float v2P, v2Q; /* V2[p] and V2[q] */
  float e2P, e2Q; /* s * e2[p] / N[k] and s * e2[q] / N[k] */
  float e1P, e1Q; /* s * e1[p] / N[k] and s * e1[q] / N[k] */
} TriangleAccel;

/* A node of a KD-tree. A tree is one block that starts with its root. It holds no pointers and can be copied. */
typedef struct KDTreeNode {
  uint32_t word0, word1;
} KDTreeNode;

enum {
  KDTreeAlgSimple = 0x499d3dc2, /* One leaf with every triangle: for a handful of them, and as a reference. */
  KDTreeAlgSAH = 0x2d07705b     /* Splits chosen by the surface area heuristic. */
};

/* How to build a tree. KDTreeAlgSimple reads only the first two fields. */
typedef struct KDTreeBuildContext {
  uint32_t algorithm;
  int32_t maxDepth;       /* 0 to 50. The root has depth 0, and no node of this depth is split. */
  float quality;          /* 0 to 1; higher splits further. 0.5 with a depth of 24 to 30 traces fastest. */
  int32_t memoryMB;       /* The budget for working memory, in MiB. More than 4095 counts as 4095. */
  const BoundBox* bounds; /* Null, or a box to which the triangles are clipped. */
} KDTreeBuildContext;

/* A scene. The intersection functions only read its records, and trust them. */
typedef struct VeskIntersectContext {
  const BoundBox* bound;
  const TriangleAccel* accel; /* May be null for a tree without triangles. */
  const KDTreeNode* root;
} VeskIntersectContext;

/* ---- Scene records */

/*
 * Writes the box of `count` vertices, widened on every side by 1e-4 of its largest coordinate magnitude. NaN
 * coordinates are passed over. A count below 1 writes an inverted box.
 */
VESK_API VeskStatus veskSetBoundBox_32f(const float* vertices, int32_t count, BoundBox* box);

/* Writes the size of one TriangleAccel in bytes: 40. */
VESK_API VeskStatus veskTriangleAccelGetSize(int32_t* size);

/* Writes one record for each of `count` triangles. */
VESK_API VeskStatus veskTriangleAccelInit(TriangleAccel* accel, const float* vertices, const int32_t* triangles,
                                          int32_t count);

/*
 * Builds a KD-tree, and stores its block in *tree and the block's size in *treeBytes. Release it with veskKDTreeFree.
 * Counts of 0 are valid. On failure nothing is written and nothing stays allocated.
 *
 * The SAH build takes its budget in steps of 16 MiB: a small mesh needs 81 MiB and a million triangles about 200. The
 * budget is charged at fixed record sizes, so that it gives the same status on every platform; the address space
 * reserved can be about three times as much. A triangle with a NaN coordinate is listed in at most one leaf, and is
 * never hit. An infinite or NaN root box, or a NaN quality, gives a tree of one leaf.
 *
 * StatusNullPointer    tree, vertices, triangles or treeBytes
 * StatusBadSize        a negative count
 * StatusNullPointer    context
 * StatusBadArg         an unknown algorithm
 * StatusOutOfRange     maxDepth; for the SAH build, quality
 * StatusNoMemory       SAH: a budget below 33554676 + 12 * vertexCount + 52 * triangleCount bytes
 * StatusBadSize        SAH: a vertex index outside [0, vertexCount)
 * and while building:
 * StatusNoMemory       an allocation failed, or a block would have 2 GiB or more
 * StatusMemAlloc       the budget ran out; or one of two stacks did, whose sizes follow from the counts alone, so that
 *                      only a lower maxDepth or quality helps
 * StatusInternalError  rounding bent a clipped triangle out of shape
 */
VESK_API VeskStatus veskKDTreeBuildAlloc(KDTreeNode** tree, const float* vertices, const int32_t* triangles,
                                         int32_t vertexCount, int32_t triangleCount, int32_t* treeBytes,
                                         const KDTreeBuildContext* context);

/* Releases a tree from veskKDTreeBuildAlloc. Null is accepted. */
VESK_API void veskKDTreeFree(KDTreeNode* tree);

/* ---- Intersection
 *
 * A block has width * height rays, row by row. The result for a ray does not depend on the other rays, but rays from
 * one origin are traced fastest when neighbours in the block point the same way. Nothing is allocated.
 *
 * Both faces of a triangle are hit, at t > 0 only. A zero or NaN direction hits nothing, and a direction component of
 * magnitude 2^-23 or less counts as parallel to its axis planes. Edges belong to their triangle, but the test is not
 * watertight: a ray aimed exactly at a shared edge or vertex can slip through. Of two hits at the same distance the one
 * met first stays, unless its t was rounded up when it was stored.
 */

/*
 * Finds the nearest hit of rays from one origin. On entry dist holds the distance that a hit must stay below. A ray
 * with a hit gets its distance in dist, the weights u of V0 and v of V1 in hit[0] and hit[1], and the triangle's index
 * in trngl. Any other ray gets -1 in trngl and keeps its dist and hit. Tested last: origin, trngl, context.
 */
VESK_API VeskStatus veskIntersectEyeSO_32f(const float origin[3], const float* const dir[3], float* dist,
                                           float* const hit[2], int32_t* trngl, const VeskIntersectContext* context,
                                           int32_t width, int32_t height);

/*
 * The same for rays with an origin each, in any order. A hit must be nearer than dist, and than any hit found before
 * it, by more than 1e-5, and a triangle all but parallel to the ray is passed over. Tested last: hit, trngl, context.
 */
VESK_API VeskStatus veskIntersectMO_32f(const float* const origin[3], const float* const dir[3], float* dist,
                                        float* const hit[2], int32_t* trngl, const VeskIntersectContext* context,
                                        int32_t width, int32_t height);

/*
 * Tests the segments from origin to origin + dir, ends excluded, for shadow. An active ray that meets a triangle gets
 * -1 in mask and that triangle, not always the nearest, in occluder. Every other ray, masked or not, gets -1 in
 * occluder and keeps its mask. The context's bound is not used. Tested last: origin, context.
 */
VESK_API VeskStatus veskIntersectAnySO_32f(const float origin[3], const float* const dir[3], int32_t* occluder,
                                           int32_t* mask, int32_t width, int32_t height,
                                           const VeskIntersectContext* context);

/*
 * Follows rays from one origin through up to `depth` triangles. dist, hit[0], hit[1] and trngl hold `depth` layers of
 * width * height elements, and layer k gets hit k in the form of veskIntersectEyeSO_32f, with its distance from the
 * origin. Layer 0 of dist bounds the first hit only. Each search starts at the last hit point and passes over the eight
 * triangles hit last. Layers without a hit get -1 in trngl and are otherwise left alone, except that the layer after a
 * ray's last hit gets FLT_MAX in dist. A depth below 1 writes nothing. Tested last: origin, trngl, context.
 */
VESK_API VeskStatus veskIntersectMultipleSO_32f(const float origin[3], const float* const dir[3], float* dist,
                                                float* const hit[2], int32_t* trngl, int32_t width, int32_t height,
                                                int32_t depth, const VeskIntersectContext* context);

/* ---- Rays and hit points */

/*
 * Writes the directions of a block of blockSize eye rays: block (wB, hB) of an image cut into blocks of cBlock. The
 * pixel in column X and row Y of the image gets origin + X * dW + Y * dH, not normalised. Tested last: origin,
 * dW, dH.
 */
VESK_API VeskStatus veskCastEye_32f(const float origin[3], const float dW[3], const float dH[3], int32_t wB, int32_t hB,
                                    ImageSize cBlock, float* const dir[3], ImageSize blockSize);

/* refl = inc - 2 (inc . norm) norm, for unit normals. Masked rays get 0. */
VESK_API VeskStatus veskCastReflectionRay_32f(const float* const inc[3], const int32_t* mask,
                                              const float* const norm[3], float* const refl[3], int32_t len);

/*
 * Makes the rays from a light to the hit points, for veskIntersectAnySO_32f. surfDotIn is the dot product of each eye
 * ray with its normal; let d = (hit - light) . norm. If d has the sign of surfDotIn and |d| is at least pi / 1800, the
 * ray gets dir = hit - light and dotRay = |d|. Every other ray gets 0 in both and, if it was active, -1 in mask. dir is
 * cleared before the inputs are read, so it cannot be one of them. Tested last: light.
 */
VESK_API VeskStatus veskCastShadowSO_32f(const float light[3], const float* surfDotIn, const float* const norm[3],
                                         const float* const hit[3], int32_t* mask, float* dotRay, float* const dir[3],
                                         int32_t len);

/*
 * hit = org + eps * dist * dir, from one origin. Masked rays get 0. An eps of 0.9999 stops just short of the surface
 * and keeps it from shadowing itself; 1.0 does not. Tested last: org.
 */
VESK_API VeskStatus veskHitPoint3DEpsS0_32f_M(const float org[3], const float* const dir[3], const float* dist,
                                              const int32_t* mask, float* const hit[3], int32_t len, float eps);

/* The same with an origin for each ray. */
VESK_API VeskStatus veskHitPoint3DEpsM0_32f_M(const float* const org[3], const float* const dir[3], const float* dist,
                                              const int32_t* mask, float* const hit[3], int32_t len, float eps);

/* ---- Normals */

/*
 * Writes three floats for each of `count` triangles: the unit normal by the right-hand rule. A triangle whose doubled
 * area is below 2^-26, as with edges of 1e-4, gets 0.
 */
VESK_API VeskStatus veskTriangleNormal_32f(const float* vertices, const int32_t* triangles, float* norm, int32_t count);

/* Copies to each ray the normal of the triangle that it hit. Masked rays get 0. Tested last: norm. */
VESK_API VeskStatus veskSurfFlatNormal_32f(const float* trnglNorm, const int32_t* trngl, float* const norm[3],
                                           int32_t len);

/*
 * Blends the normals at the corners of each ray's triangle with the weights u, v and 1 - u - v from hit, and
 * normalises. vertNorm has three floats for each normal. index has `stride` integers for each triangle, of which the
 * first three name its corners' normals; with a stride of 4 the mesh's triangles serve. Masked rays get 0, and so does
 * a blend whose squared length is below 2^-23.
 */
VESK_API VeskStatus veskSurfSmoothNormal_32f(const float* vertNorm, const int32_t* index, const int32_t* trngl,
                                             const float* const hit[2], float* const norm[3], int32_t len,
                                             int32_t stride);

/* ---- Shading */

/* dot = a . b. Masked rays get 0. */
VESK_API VeskStatus veskDot_32f_P3C1M(const float* const a[3], const float* const b[3], const int32_t* mask, float* dot,
                                      int32_t len);

/* Turns each normal against its ray, and writes dot = dir . norm, never positive. Masked rays get 0 in dot only. */
VESK_API VeskStatus veskDotChangeNorm_32f_IM(const float* const dir[3], const int32_t* mask, float* const norm[3],
                                             float* dot, int32_t len);

/* dist = the distance from point to hit, but at least 1. Masked rays get 1. Tested last: point. */
VESK_API VeskStatus veskDistAttenuationSO_32f_M(const float point[3], const float* const hit[3], const int32_t* mask,
                                                float* dist, int32_t len);

/* srcDst *= src. The product of a masked ray is multiplied by 0: it keeps its sign, and is NaN if it was not finite. */
VESK_API VeskStatus veskMul_32f_C1IM(const float* src, const int32_t* mask, float* srcDst, int32_t len);

/* The same for each of three planes. */
VESK_API VeskStatus veskMul_32f_C1P3IM(const float* src, const int32_t* mask, float* const srcDst[3], int32_t len);

/*
 * srcDst /= src. Masked rays get 0. A zero divisor of either sign gives an infinity with the dividend's sign, or NaN
 * for a dividend of zero or NaN, and StatusDivByZero once every ray is done. Tested last: mask.
 */
VESK_API VeskStatus veskDiv_32f_C1IM(const float* src, const int32_t* mask, float* srcDst, int32_t len);

/* srcDst[c] += point[c] * src1[c] * src0, for each plane c. Masked rays are left alone. Tested last: point. */
VESK_API VeskStatus veskAddMulMul_32f_AC1P3IM(const float point[3], const float* src0, const float* const src1[3],
                                              const int32_t* mask, float* const srcDst[3], int32_t len);

/* ---------------------------------------------------------------------------------------------------------------------
 * Spherical harmonics
 * ------------------------------------------------------------------------------------------------------------------ */

/*
 * The basis is the real orthonormal one with the Condon-Shortley phase, in bands l = 0 to 15 with orders m = -l to l.
 * For the direction (sin t cos p, sin t sin p, cos t), an order m > 0 goes with cos(m p) and m < 0 with sin(|m| p), and
 * odd orders are negated: band 1 is 0.4886025 * (-y, z, -x). Where bands 0 to L lie together they take (L + 1)^2
 * floats, with (l, m) at index l * l + l + m.
 *
 * Directions come as three arrays of N floats. They are not normalised: a basis value is a polynomial in z times the
 * real or imaginary part of (x + iy)^|m|, and a vector that is not of unit length gets that polynomial's value. A
 * direction's values do not depend on L, on N or on its place in the arrays. No output may overlap another array of
 * the call, and nothing is allocated.
 */

/*
 * How the basis is evaluated. The recurrence is the accurate mode. The errors are those on unit directions, as
 * fractions of a band's largest value sqrt((2l + 1) / (4 pi)).
 */
typedef int32_t SHMode;

enum {
  /*
   * Expanded polynomials, in double precision but for the powers of x, y and z, which are floats. The error is a float
   * rounding at the lowest bands, a few millionths at band 6 and a few thousandths at band 15.
   */
  SHModeDirect = 0,
  /*
   * Each band from the floats of the two before it. The error stays within about 2e-6 up to band 15. The factor of
   * band 1 is 0.48860255, one unit in the last place above the nearest float, so the modes differ from that band on.
   */
  SHModeRecurrence = 1
};

/*
 * The header of a state record. The record is larger: allocate what veskSHGetSize_32f reports, at any address, and let
 * veskSHInit_32f fill it. After that it is only read, so threads can share it. It points into itself: a copy must be
 * initialised again.
 *
 * The header is padded to a multiple of 16 bytes. In SHModeRecurrence the two tables follow it, each padded likewise,
 * with the factor of (l, m) and (l, -m) at index l * (l + 1) / 2 + m.
 */
typedef struct SHState_32f {
  uint32_t maxBand;
  SHMode mode;
  float* recurZ;    /* The factors of z * Y(l - 1, m); null in SHModeDirect. */
  float* recurPrev; /* The factors of Y(l - 2, m); null in SHModeDirect. */
} SHState_32f;

/*
 * Writes to *pSize the bytes of a state record for bands 0 to L. A record in SHModeRecurrence may reach beyond band 15,
 * although no function evaluates such a band.
 *
 * StatusNullPointer     pSize is null.
 * StatusBandOutOfRange  The mode is unknown.
 * StatusBadSize         L is above 15 in SHModeDirect, or above 23168 in SHModeRecurrence.
 */
VESK_API VeskStatus veskSHGetSize_32f(uint32_t L, SHMode mode, int32_t* pSize);

/* Fills all the bytes that veskSHGetSize_32f reports for L and the mode, and no others. The statuses are the same. */
VESK_API VeskStatus veskSHInit_32f(SHState_32f* pState, uint32_t L, SHMode mode);

/*
 * Evaluates band l alone, to the same values as SHModeDirect. pDst takes N * (2l + 1) floats: order m of direction i
 * goes to index i * (2l + 1) + l + m.
 *
 * StatusNullPointer     A pointer is null.
 * StatusBandOutOfRange  l is above 15.
 * StatusBadSize         N is 0.
 * StatusOk              N is negative; nothing is written.
 */
VESK_API VeskStatus veskSHBand_32f(const float* pDirX, const float* pDirY, const float* pDirZ, int32_t N, float* pDst,
                                   uint32_t l);

/*
 * Evaluates bands 0 to L in the record's mode. pDst takes N * (L + 1)^2 floats, one direction after another.
 *
 * StatusNullPointer     A pointer is null.
 * StatusBadSize         N is 0.
 * StatusBandOutOfRange  L is above the record's maxBand or above 15, or the record's mode is unknown.
 * StatusOk              N is negative; nothing is written.
 * StatusNullPointer     The record lacks a table that is needed.
 */
VESK_API VeskStatus veskSH_32f(const float* pDirX, const float* pDirY, const float* pDirZ, int32_t N, float* pDst,
                               uint32_t L, const SHState_32f* pState);

/*
 * The forward transforms: for each direction in order, they add its sample times each value of veskSH_32f to that
 * value's coefficient. Each product and each sum is rounded to float. A sample of zero adds +0, even where the value is
 * not finite. No weight is applied and the coefficients are not cleared: start from zeros, multiply the samples by the
 * weights of your quadrature (4 pi / N for uniform directions), and call as often as there are batches.
 *
 * pSrc   N samples (C1), N triplets (C3) or three arrays of N samples (P3).
 * pCoef  (L + 1)^2 floats for each channel.
 *
 * StatusNullPointer     A pointer is null, or one in an array of three is.
 * StatusBadSize         N is 0.
 * StatusBandOutOfRange  L is above the record's maxBand.
 * StatusOk              N is negative; nothing is written.
 * StatusBandOutOfRange  L is above 15, or the record's mode is unknown.
 * StatusNullPointer     The record lacks a table that is needed.
 */
VESK_API VeskStatus veskSHTFwd_32f_C1I(const float* pDirX, const float* pDirY, const float* pDirZ, const float* pSrc,
                                       int32_t N, float* pCoef, uint32_t L, const SHState_32f* pState);
VESK_API VeskStatus veskSHTFwd_32f_C3P3I(const float* pDirX, const float* pDirY, const float* pDirZ, const float* pSrc,
                                         int32_t N, float* const pCoef[3], uint32_t L, const SHState_32f* pState);
VESK_API VeskStatus veskSHTFwd_32f_P3I(const float* pDirX, const float* pDirY, const float* pDirZ,
                                       const float* const pSrc[3], int32_t N, float* const pCoef[3], uint32_t L,
                                       const SHState_32f* pState);

/*
 * The inverse transforms: for each direction, they write the sum of each coefficient times its value of veskSH_32f,
 * formed in index order and in double precision and rounded once. The statuses are those of the forward transforms.
 *
 * pCoef  (L + 1)^2 floats for each channel.
 * pDst   N floats (C1), three arrays of N floats (P3) or N triplets (C3).
 */
VESK_API VeskStatus veskSHTInv_32f_C1(const float* pCoef, uint32_t L, const float* pDirX, const float* pDirY,
                                      const float* pDirZ, float* pDst, int32_t N, const SHState_32f* pState);
VESK_API VeskStatus veskSHTInv_32f_P3(const float* const pCoef[3], uint32_t L, const float* pDirX, const float* pDirY,
                                      const float* pDirZ, float* const pDst[3], int32_t N, const SHState_32f* pState);
VESK_API VeskStatus veskSHTInv_32f_P3C3(const float* const pCoef[3], uint32_t L, const float* pDirX, const float* pDirY,
                                        const float* pDirZ, float* pDst, int32_t N, const SHState_32f* pState);

/* ---------------------------------------------------------------------------------------------------------------------
 * Volume resize and filter
 * ------------------------------------------------------------------------------------------------------------------ */

/*
 * A resize scales each axis by its own factor and shift: source coordinate u lands at u * factor + shift, where voxel i
 * covers [i, i + 1). A destination voxel is covered by a source box if its centre lies in the scaled box, either end
 * included (to within 1e-10).
 */

/*
 * Writes to *pDstCuboid the destination voxels that srcVoi covers, without those at negative coordinates. An end of the
 * scaled box that is NaN or beyond 32 bits counts as 0. The interpolation code is only checked.
 *
 * StatusNullPointer       pDstCuboid is null.
 * StatusBadSize           srcVoi has a negative origin or an extent below 1.
 * StatusBadResizeFactor   A factor is 0 or below.
 * StatusBadInterpolation  The code is not one of the six.
 * StatusNothingToDo       No voxel is covered; *pDstCuboid is not written.
 */
VESK_API VeskStatus veskGetResizeCuboid(VeskCuboid srcVoi, VeskCuboid* pDstCuboid, double xFactor, double yFactor,
                                        double zFactor, double xShift, double yShift, double zShift,
                                        int32_t interpolation);

/*
 * Writes to *pSize the bytes of work buffer that a resize into dstVoi needs, for any element type and any factors. Only
 * the extents of dstVoi and the code enter it.
 *
 * StatusNullPointer       pSize is null.
 * StatusBadSize           A box has a negative origin or an extent below 1.
 * StatusBadChannelCount   nChannel is not 1.
 * StatusBadInterpolation  The code is not one of the six.
 * StatusBadSize           The size would be above 2^31 - 1.
 */
VESK_API VeskStatus veskResizeGetBufSize(VeskCuboid srcVoi, VeskCuboid dstVoi, int32_t nChannel, int32_t interpolation,
                                         int32_t* pSize);

/*
 * Resizes a volume. The region that is written holds the voxels of dstVoi that are covered by srcVoi, once that is cut
 * to the source volume; the rest of the destination is left alone. srcVoi decides only the region: samples come from
 * the whole source volume, whose face voxels repeat beyond it. So a voxel's value does not depend on the boxes, and
 * threads can share a resize by taking one dstVoi and one work buffer each. Nothing is smoothed before shrinking.
 *
 * pSrc, pDst  Voxel (0, 0, 0) of each volume (V), or of each of its planes (PV): srcVolume.depth source planes, and
 *             destination planes up to the region's last. The destination must hold the region, whose voxels must not
 *             overlap each other or the source.
 * steps       Not checked. They may be negative or zero, and are rounded down to whole elements.
 * pBuffer     As many bytes as veskResizeGetBufSize reports for dstVoi and the code, at any alignment.
 *
 * InterNearest copies voxels bit for bit; a centre on the boundary between two source voxels takes the lower one. The
 * other codes interpolate along x, y and z in turn, in double precision, and round to float between the axes. Integer
 * results are then rounded (up from a fraction of 0.4999999) and saturated; float results are not clamped, and a tap
 * spreads NaN or infinity even where its weight is zero. InterLinear on 8u works in fixed point, with 14-bit weights.
 * Voxels whose taps reach a face of the source are summed in another order, which can change the last bit.
 *
 * StatusNullPointer       pSrc, pDst or pBuffer is null.
 * StatusBadSize           An extent is below 1, or a box has a negative origin.
 * StatusBadResizeFactor   A factor is 0 or below.
 * StatusBadInterpolation  The code is not one of the six.
 * StatusNoIntersection    srcVoi starts outside the source volume.
 * StatusNothingToDo       The region is empty, or one of its ends lies beyond 32 bits.
 * StatusBadResizeFactor   The source coordinate of a voxel of the region is NaN or beyond 32 bits.
 * StatusNullPointer       A plane of the region is null, or a source plane that a tap reaches, whatever its weight.
 *                         Other planes may be null.
 */
VESK_API VeskStatus veskResize_8u_C1V(const uint8_t* pSrc, VeskVolume srcVolume, int32_t srcStep, int32_t srcPlaneStep,
                                      VeskCuboid srcVoi, uint8_t* pDst, int32_t dstStep, int32_t dstPlaneStep,
                                      VeskCuboid dstVoi, double xFactor, double yFactor, double zFactor, double xShift,
                                      double yShift, double zShift, int32_t interpolation, uint8_t* pBuffer);
VESK_API VeskStatus veskResize_16u_C1V(const uint16_t* pSrc, VeskVolume srcVolume, int32_t srcStep,
                                       int32_t srcPlaneStep, VeskCuboid srcVoi, uint16_t* pDst, int32_t dstStep,
                                       int32_t dstPlaneStep, VeskCuboid dstVoi, double xFactor, double yFactor,
                                       double zFactor, double xShift, double yShift, double zShift,
                                       int32_t interpolation, uint8_t* pBuffer);
VESK_API VeskStatus veskResize_32f_C1V(const float* pSrc, VeskVolume srcVolume, int32_t srcStep, int32_t srcPlaneStep,
                                       VeskCuboid srcVoi, float* pDst, int32_t dstStep, int32_t dstPlaneStep,
                                       VeskCuboid dstVoi, double xFactor, double yFactor, double zFactor, double xShift,
                                       double yShift, double zShift, int32_t interpolation, uint8_t* pBuffer);
VESK_API VeskStatus veskResize_8u_C1PV(const uint8_t* const pSrc[], VeskVolume srcVolume, int32_t srcStep,
                                       VeskCuboid srcVoi, uint8_t* const pDst[], int32_t dstStep, VeskCuboid dstVoi,
                                       double xFactor, double yFactor, double zFactor, double xShift, double yShift,
                                       double zShift, int32_t interpolation, uint8_t* pBuffer);
VESK_API VeskStatus veskResize_16u_C1PV(const uint16_t* const pSrc[], VeskVolume srcVolume, int32_t srcStep,
                                        VeskCuboid srcVoi, uint16_t* const pDst[], int32_t dstStep, VeskCuboid dstVoi,
                                        double xFactor, double yFactor, double zFactor, double xShift, double yShift,
                                        double zShift, int32_t interpolation, uint8_t* pBuffer);
VESK_API VeskStatus veskResize_32f_C1PV(const float* const pSrc[], VeskVolume srcVolume, int32_t srcStep,
                                        VeskCuboid srcVoi, float* const pDst[], int32_t dstStep, VeskCuboid dstVoi,
                                        double xFactor, double yFactor, double zFactor, double xShift, double yShift,
                                        double zShift, int32_t interpolation, uint8_t* pBuffer);

/*
 * Writes to *pSize the bytes of work buffer that veskFilter_16s_C1PV needs: 4 * dstVolume.width + 64.
 *
 * StatusNullPointer      pSize is null.
 * StatusBadSize          An extent is below 1.
 * StatusBadChannelCount  nChannel is not 1.
 * StatusBadSize          The size would be above 2^31 - 1.
 */
VESK_API VeskStatus veskFilterGetBufSize(VeskVolume dstVolume, VeskVolume kernelVolume, int32_t nChannel,
                                         int32_t* pSize);

/*
 * Convolves a volume with an integer kernel. Every voxel (x, y, z) of dstVolume becomes the sum over the kernel of
 *
 *   K(i, j, k) * src(x + anchor.x - i, y + anchor.y - j, z + anchor.z - k),
 *
 * divided by the divisor, rounded half to even and saturated to 16 bits.
 *
 * pSrc     The planes, and in each the voxel, that line up with the destination's first. There is no border handling:
 *          all that the formula reads must exist, be it at a negative index of pSrc, a negative row or column.
 * pDst     dstVolume.depth planes. They may be the source's own only if the anchor is the kernel's last position.
 * steps    Not checked. They may be negative, and are rounded down to whole elements.
 * pKernel  K(i, j, k) is pKernel[(k * kernelVolume.height + j) * kernelVolume.width + i].
 * anchor   Any position, inside the kernel or not.
 * pBuffer  As many bytes as veskFilterGetBufSize reports, at any alignment. Only kernels of 3x3x3 and 5x5x5 need it.
 *
 * Each product wraps around at 32 bits, which cannot happen with weights from -65535 to 65536. Kernels of 3x3x3 and
 * 5x5x5 differ from the others in three ways. The sum of a kernel row wraps too, which cannot happen if the magnitudes
 * of its weights add up to 65535 or less. The rows are added up in a float, which rounds above 2^24. And the total is
 * multiplied by the divisor's reciprocal, rounded to float, so a quotient at or very near a tie may go either way.
 *
 * StatusNullPointer  pSrc, pDst or pKernel is null.
 * StatusBadSize      An extent is below 1, or the divisor is 0.
 * StatusNullPointer  pBuffer is null and the kernel needs it; a destination plane is null, or a source plane that the
 *                    formula reads, whatever its weights.
 */
VESK_API VeskStatus veskFilter_16s_C1PV(const int16_t* const pSrc[], int32_t srcStep, int16_t* const pDst[],
                                        int32_t dstStep, VeskVolume dstVolume, const int32_t* pKernel,
                                        VeskVolume kernelVolume, VeskPoint anchor, int32_t divisor, uint8_t* pBuffer);

/* ---------------------------------------------------------------------------------------------------------------------
 * Volume remap and affine warp
 * ------------------------------------------------------------------------------------------------------------------ */

/*
 * Both give each destination voxel the source's value at some position. Voxel centres lie at integer coordinates of the
 * whole volume. Nothing is smoothed before shrinking. The destination must not overlap the source.
 *
 * The source box is srcVoi, cut to the volume. A voxel whose position is NaN, or outside the box of centres x0..x1,
 * y0..y1, z0..z1, is left unwritten. That test is exact: a position that rounding puts a hair outside a face fails it.
 *
 * The kernel depends on the extents of the volume, not of the box: if one is below 4, a cubic code becomes InterLinear,
 * and if one is 1, every code becomes InterNearest. Taps stay inside the volume but not always inside the box. On the
 * z axis, and likewise on the others, they reach:
 *
 *   nearest    z0..z1
 *   trilinear  z0..z1, and z0 - 1 if z0 = z1 > 0
 *   cubic      z0 - 1..z1, or 0..max(z1, 2) if z0 = 0; the voxels at 0 and at z1 repeat beyond them
 *
 * pSrc holds srcVolume.depth pointers, and those of planes that no tap reaches may be null. Steps are not checked: they
 * may be negative, zero or odd. The source's is rounded down to whole elements. Integer results are rounded half up and
 * saturated.
 *
 * A source one plane deep is treated as an image, by rules of its own:
 *
 * - Only plane 0 of the source and of the destination is used, whatever the boxes say of z.
 * - InterCubicBSpline and InterCubicB05C03 are refused, and the source step is used as it is.
 * - Taps stay inside the plane, but may lie outside the box on any side. The cubic codes have their own border rules
 *   and roundings, and InterCubicCatmullRom gives 0 in place of a denormal 32f result.
 * - InterLinear truncates 16u results rather than rounding them, as the image engines do 16s ones. A 16u warp takes a
 *   fraction below 1e-7 as 0, so that whole-pixel shifts and quarter turns lose nothing.
 */

/*
 * Remaps a volume: destination voxel (x, y, z) takes the source's value at the position that the three maps hold at
 * (x, y, z). Each map, like the destination, has the extents dstVolume. A voxel depends on nothing else, so threads can
 * share a remap in any way.
 *
 * StatusNullPointer       pSrc, pDst or a map is null.
 * StatusBadSize           srcVoi has a negative origin, or it or a volume has an extent below 1.
 * StatusBadInterpolation  The code is not one of the six.
 * StatusNoIntersection    srcVoi starts outside the source volume.
 * StatusNullPointer       A plane of the destination or of a map is null, or a source plane that the taps reach.
 *
 * A source one plane deep does not use the planes of zMap, and only its width and height can change the kernel. In
 * place of the last two statuses it gives:
 *
 * StatusNullPointer       Plane 0 of pSrc, pDst, xMap or yMap is null.
 * StatusBadInterpolation  The code is InterCubicBSpline or InterCubicB05C03.
 * StatusBadStep           A step is below 1.
 * StatusRoiOutsideImage   srcVoi starts outside the plane in x or y.
 */
VESK_API VeskStatus veskRemap_8u_C1PV(const uint8_t* const* pSrc, VeskVolume srcVolume, int32_t srcStep,
                                      VeskCuboid srcVoi, const float* const* xMap, const float* const* yMap,
                                      const float* const* zMap, int32_t mapStep, uint8_t* const* pDst, int32_t dstStep,
                                      VeskVolume dstVolume, int32_t interpolation);
VESK_API VeskStatus veskRemap_16u_C1PV(const uint16_t* const* pSrc, VeskVolume srcVolume, int32_t srcStep,
                                       VeskCuboid srcVoi, const float* const* xMap, const float* const* yMap,
                                       const float* const* zMap, int32_t mapStep, uint16_t* const* pDst,
                                       int32_t dstStep, VeskVolume dstVolume, int32_t interpolation);
VESK_API VeskStatus veskRemap_32f_C1PV(const float* const* pSrc, VeskVolume srcVolume, int32_t srcStep,
                                       VeskCuboid srcVoi, const float* const* xMap, const float* const* yMap,
                                       const float* const* zMap, int32_t mapStep, float* const* pDst, int32_t dstStep,
                                       VeskVolume dstVolume, int32_t interpolation);

/* Takes the source position (x, y, z) to the destination position c * (x, y, z, 1). */
typedef struct WarpAffineCoeffs3D {
  double c[3][4];
} WarpAffineCoeffs3D;

/*
 * Writes to *pSize the bytes of work buffer that a warp needs, which is always 0.
 *
 * StatusNullPointer       pSize is null.
 * StatusBadSize           A box has a negative origin or an extent below 1.
 * StatusBadChannelCount   nChannel is not 1.
 * StatusBadInterpolation  The code is not one of the six.
 */
VESK_API VeskStatus veskWarpAffineGetBufSize(VeskCuboid srcVoi, VeskCuboid dstVoi, int32_t nChannel,
                                             int32_t interpolation, int32_t* pSize);

/*
 * Warps a volume: each voxel of dstVoi takes the source's value at the position that the matrix takes to that voxel.
 * Positions are accumulated step by step from the origin of dstVoi, so their last bits depend on that origin: threads
 * that share a warp by taking one dstVoi each may not get the very bits of a single call.
 *
 * pDst     Voxel (0, 0) of each plane up to the last of dstVoi. The planes must hold dstVoi; earlier ones may be null.
 * pBuffer  Not used. It may be null.
 *
 * StatusNullPointer       pSrc or pDst is null.
 * StatusBadSize           A box has a negative origin, a box or the volume has an extent below 1, or an origin plus an
 *                         extent of dstVoi is above 2^31 - 1 (z does not count for a source one plane deep).
 * StatusNullPointer       pCoeffs is null.
 * StatusBadCoeffs         The whole diagonal is within 1e-100 of zero, even if the matrix is invertible, as a cyclic
 *                         exchange of the axes is. Or the first three columns of rows 1 and 2 are proportional.
 * StatusBadInterpolation  The code is not one of the six.
 * StatusNoIntersection    srcVoi starts outside the source volume.
 * StatusBadCoeffs         The determinant is below 1e-10 in size, or it, the matrix or the inverse is not finite.
 * StatusNullPointer       A plane of dstVoi is null, or a source plane that the taps reach.
 *
 * A source one plane deep is warped by rows 0 and 1 of the matrix without their z column; the other entries need only
 * get past the first StatusBadCoeffs above. The pixels written are those of dstVoi whose centres lie in the
 * parallelogram that the corner centres of the source box go to. One on its border is left unwritten if rounding puts
 * it a hair outside. Only InterCubicLagrange becomes InterLinear on a plane under 4 pixels wide or high. The call
 * allocates 8 bytes for each row that it covers. In place of the last three statuses it gives:
 *
 * StatusNullPointer       Plane 0 of pSrc or pDst is null.
 * StatusBadInterpolation  The code is InterCubicBSpline or InterCubicB05C03.
 * StatusBadCoeffs         The 2 x 2 matrix is singular.
 * StatusRoiOutsideImage   srcVoi starts outside the plane in x or y.
 * StatusRoiTooSmall       The source box is under two pixels wide or high.
 * StatusBadCoeffs         The parallelogram is flat, or it, one of the six entries or the inverse is not finite.
 * StatusNoDstOverlap      The parallelogram, cut to dstVoi, reaches no row or no column of pixel centres.
 * StatusNoMemory          The allocation failed.
 */
VESK_API VeskStatus veskWarpAffine_8u_C1PV(const uint8_t* const* pSrc, VeskVolume srcVolume, int32_t srcStep,
                                           VeskCuboid srcVoi, uint8_t* const* pDst, int32_t dstStep, VeskCuboid dstVoi,
                                           const WarpAffineCoeffs3D* pCoeffs, int32_t interpolation, uint8_t* pBuffer);
VESK_API VeskStatus veskWarpAffine_16u_C1PV(const uint16_t* const* pSrc, VeskVolume srcVolume, int32_t srcStep,
                                            VeskCuboid srcVoi, uint16_t* const* pDst, int32_t dstStep,
                                            VeskCuboid dstVoi, const WarpAffineCoeffs3D* pCoeffs, int32_t interpolation,
                                            uint8_t* pBuffer);
VESK_API VeskStatus veskWarpAffine_32f_C1PV(const float* const* pSrc, VeskVolume srcVolume, int32_t srcStep,
                                            VeskCuboid srcVoi, float* const* pDst, int32_t dstStep, VeskCuboid dstVoi,
                                            const WarpAffineCoeffs3D* pCoeffs, int32_t interpolation, uint8_t* pBuffer);

#ifdef __cplusplus
}
#endif

#endif /* VESK_VESK_H */
