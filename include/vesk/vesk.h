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

/* ---------------------------------------------------------------------------------------------------------------------
 * Spherical harmonics
 * ------------------------------------------------------------------------------------------------------------------ */

/* ---------------------------------------------------------------------------------------------------------------------
 * Volume resize and filter
 * ------------------------------------------------------------------------------------------------------------------ */

/* ---------------------------------------------------------------------------------------------------------------------
 * Volume remap and affine warp
 * ------------------------------------------------------------------------------------------------------------------ */

#ifdef __cplusplus
}
#endif

#endif /* VESK_VESK_H */
