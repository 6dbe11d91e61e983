/* Takes a coarse head phantom through every volume operation. The columns are the phantom's own voxels, then the
 * volume enlarged, turned, deformed and filtered; the rows are an axial and a sagittal slice. */
#include <math.h>
#include <stdlib.h>
#include <vesk/vesk.h>

#include "support.h"

enum { COARSE = 44, FACTOR = 4, SIDE = COARSE * FACTOR, STEP = SIDE * sizeof(uint16_t), GAP = 5, WHITE = 4000 };
enum { BLOCKY, ENLARGED, TURNED, DEFORMED, FILTERED, STAGES };

static uint16_t phantom[COARSE][COARSE][COARSE], voxels[STAGES][SIDE][SIDE][SIDE];
static uint16_t* planes[STAGES][SIDE];
static const VeskVolume extent = {SIDE, SIDE, SIDE};
static const VeskCuboid whole = {0, 0, 0, SIDE, SIDE, SIDE};

/* A sum of ellipsoids with soft surfaces, in a cube from -1 to 1. */
static float Density(const float at[3]) {
  static const struct {
    float centre[3], radii[3], density;
  } ellipsoids[] = {
      {{0, 0, 0}, {0.68f, 0.86f, 0.76f}, 0.95f},         {{0, 0, 0}, {0.58f, 0.76f, 0.66f}, -0.6f},
      {{0.24f, 0, 0}, {0.11f, 0.3f, 0.22f}, -0.28f},     {{-0.24f, 0.04f, 0}, {0.15f, 0.38f, 0.25f}, -0.28f},
      {{0, -0.45f, 0.05f}, {0.2f, 0.18f, 0.36f}, 0.25f}, {{0, 0.54f, 0}, {0.09f, 0.09f, 0.09f}, 0.55f},
      {{0, 0.2f, -0.36f}, {0.3f, 0.26f, 0.14f}, 0.35f},  {{0, 0.15f, 0.34f}, {0.12f, 0.12f, 0.12f}, -0.3f},
  };
  float density = 0;
  for (size_t i = 0; i < sizeof ellipsoids / sizeof *ellipsoids; ++i) {
    float squared = 0;
    for (int c = 0; c < 3; ++c) squared += powf((at[c] - ellipsoids[i].centre[c]) / ellipsoids[i].radii[c], 2);
    density += ellipsoids[i].density / (1 + expf((sqrtf(squared) - 1) * ellipsoids[i].radii[1] * 70));
  }
  return fmaxf(density, 0);
}

static void Enlarge(int stage, int32_t interpolation) {
  const VeskVolume small = {COARSE, COARSE, COARSE};
  const VeskCuboid box = {0, 0, 0, COARSE, COARSE, COARSE};
  int32_t bytes;
  CALL(veskResizeGetBufSize, box, whole, 1, interpolation, &bytes);
  uint8_t* buffer = malloc(bytes);
  CALL(veskResize_16u_C1V, **phantom, small, sizeof **phantom, sizeof *phantom, box, **voxels[stage], STEP, STEP * SIDE,
       whole, FACTOR, FACTOR, FACTOR, 0, 0, 0, interpolation, buffer);
  free(buffer);
}

/* About the volume's centre: first around x, then around z. */
static void Turn(void) {
  const double a = 0.3, b = 0.45, centre = (SIDE - 1) / 2.0;
  WarpAffineCoeffs3D matrix = {
      {{cos(b), -sin(b) * cos(a), sin(b) * sin(a)}, {sin(b), cos(b) * cos(a), -cos(b) * sin(a)}, {0, sin(a), cos(a)}}};
  for (int i = 0; i < 3; ++i) matrix.c[i][3] = centre * (1 - matrix.c[i][0] - matrix.c[i][1] - matrix.c[i][2]);
  CALL(veskWarpAffine_16u_C1PV, (const uint16_t* const*)planes[ENLARGED], extent, STEP, whole, planes[TURNED], STEP,
       whole, &matrix, InterCubicCatmullRom, NULL);
}

/* The maps say where each voxel comes from. Filling them plane by plane keeps them small. */
static void Deform(void) {
  static float maps[3][SIDE][SIDE];
  const float* const mapPlanes[3] = {*maps[0], *maps[1], *maps[2]};
  for (int z = 0; z < SIDE; ++z) {
    for (int y = 0; y < SIDE; ++y) {
      for (int x = 0; x < SIDE; ++x) {
        maps[0][y][x] = x + 5 * sinf(y / 11.0f);
        maps[1][y][x] = y + 5 * sinf((x + z) / 13.0f);
        maps[2][y][x] = z + 4 * sinf(y / 15.0f);
      }
    }
    CALL(veskRemap_16u_C1PV, (const uint16_t* const*)planes[TURNED], extent, STEP, whole, &mapPlanes[0], &mapPlanes[1],
         &mapPlanes[2], sizeof **maps, &planes[DEFORMED][z], STEP, (VeskVolume){SIDE, SIDE, 1}, InterLinear);
  }
}

/* A derivative along the diagonal, which shows the surfaces in relief. Twelve-bit voxels are the same read as signed.
 * The filter has no border rule, so the result is two voxels smaller each way. */
static void Filter(void) {
  const VeskVolume inner = {SIDE - 2, SIDE - 2, SIDE - 2}, size = {3, 3, 3};
  int32_t kernel[27], bytes;
  for (int i = 0; i < 27; ++i) kernel[i] = 3 - i % 3 - i / 3 % 3 - i / 9;
  CALL(veskFilterGetBufSize, inner, size, 1, &bytes);
  uint8_t* buffer = malloc(bytes);
  CALL(veskFilter_16s_C1PV, (const int16_t* const*)planes[DEFORMED], STEP, (int16_t* const*)planes[FILTERED], STEP,
       inner, kernel, size, (VeskPoint){2, 2, 2}, 10, buffer);
  free(buffer);
}

static uint8_t Grey(int stage, int x, int y, int z) {
  const int value = (int16_t)voxels[stage][z][y][x] + (stage == FILTERED ? WHITE / 2 : 0);
  return (uint8_t)(value < 0 ? 0 : value > WHITE ? 255 : value * 255 / WHITE);
}

int main(int argc, char** argv) {
  for (int z = 0; z < COARSE; ++z) {
    for (int y = 0; y < COARSE; ++y) {
      for (int x = 0; x < COARSE; ++x) {
        const float at[3] = {(2 * x + 1.0f) / COARSE - 1, (2 * y + 1.0f) / COARSE - 1, (2 * z + 1.0f) / COARSE - 1};
        phantom[z][y][x] = (uint16_t)(WHITE * Density(at));
      }
    }
  }
  for (int stage = 0; stage < STAGES; ++stage) {
    for (int z = 0; z < SIDE; ++z) planes[stage][z] = *voxels[stage][z];
  }

  Enlarge(BLOCKY, InterNearest);
  Enlarge(ENLARGED, InterCubicCatmullRom);
  Turn();
  Deform();
  Filter();

  static uint8_t sheet[2 * SIDE + GAP][STAGES * (SIDE + GAP) - GAP];
  for (int stage = 0; stage < STAGES; ++stage) {
    for (int row = 0; row < SIDE; ++row) {
      for (int column = 0; column < SIDE; ++column) {
        sheet[row][stage * (SIDE + GAP) + column] = Grey(stage, column, row, SIDE / 2);
        sheet[SIDE + GAP + row][stage * (SIDE + GAP) + column] = Grey(stage, SIDE / 2, column, row);
      }
    }
  }
  return Finish(argc > 1 ? argv[1] : "phantom.png", sizeof *sheet, sizeof sheet / sizeof *sheet, 1, sheet);
}
