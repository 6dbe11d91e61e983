/* Projects an evening sky onto the spherical harmonics and rebuilds it from more and more bands. The six panoramas are
 * bands 0 to 1, 2, 4, 8 and 15, then the sky itself. */
#include <math.h>
#include <stdlib.h>
#include <vesk/vesk.h>

#include "support.h"

enum { WIDTH = 296, HEIGHT = 148, DIRECTIONS = WIDTH * HEIGHT, TOP_BAND = 15, GAP = 6 };

static float x[DIRECTIONS], y[DIRECTIONS], z[DIRECTIONS];
static uint8_t sheet[2 * HEIGHT + GAP][3 * WIDTH + 2 * GAP][3];

static float Sky(int i, int c) {
  static const float zenith[3] = {0.02f, 0.08f, 0.38f}, dusk[3] = {0.5f, 0.25f, 0.2f}, sun[3] = {1.6f, 0.95f, 0.3f},
                     cloud[3] = {0.45f, 0.3f, 0.3f}, ground[3] = {0.05f, 0.07f, 0.045f};
  /* The fixed direction has a length of almost 1, so toSun is close to the cosine of the angle to
     the sun. */
  const float azimuth = atan2f(y[i], x[i]), toSun = 0.8f * x[i] - 0.51f * y[i] + 0.31f * z[i];
  const float hills = 0.07f * sinf(3 * azimuth) + 0.04f * sinf(7 * azimuth + 1) - 0.1f;
  /* Goes smoothly from 1 below the hills to 0 above them: 0.5 on the outline and about 0.95 at 0.1
     below it. */
  const float land = 1 / (1 + expf(30 * (z[i] - hills)));
  const float cover = fmaxf(sinf(9 * z[i] + 3 * x[i] - 1) * sinf(5 * y[i] + 2 * x[i]) - 0.3f, 0);
  const float air = zenith[c] + dusk[c] * expf(-5 * fabsf(z[i])) + sun[c] * expf(40 * (toSun - 1)) + cloud[c] * cover;
  return air + land * (ground[c] * (2 + toSun) - air);
}

static void Draw(int panel, float light[][3]) {
  /* Three panels a row: panel 4 is the second of the lower row, at left 302 and top 154. */
  const int left = panel % 3 * (WIDTH + GAP), top = panel / 3 * (HEIGHT + GAP);
  for (int i = 0; i < DIRECTIONS; ++i) {
    for (int c = 0; c < 3; ++c) sheet[top + i / WIDTH][left + i % WIDTH][c] = ToDisplay(light[i][c]);
  }
}

int main(int argc, char** argv) {
  /* The transform only sums, so each sample is weighted by the solid angle of its pixel. */
  static float light[DIRECTIONS][3], weighted[DIRECTIONS][3];
  for (int i = 0; i < DIRECTIONS; ++i) {
    /* The halves place each sample at the centre of its pixel, so none falls exactly on a pole. */
    const float polar = PI * (i / WIDTH + 0.5f) / HEIGHT, azimuth = 2 * PI * (i % WIDTH + 0.5f) / WIDTH - PI;
    /* These add up to nearly 4 * PI, the whole sphere; the sine makes up for the rows that shrink
       towards the poles. */
    const float solidAngle = sinf(polar) * (PI / HEIGHT) * (2 * PI / WIDTH);
    x[i] = sinf(polar) * cosf(azimuth);
    y[i] = sinf(polar) * sinf(azimuth);
    z[i] = cosf(polar);
    for (int c = 0; c < 3; ++c) {
      light[i][c] = Sky(i, c);
      weighted[i][c] = light[i][c] * solidAngle;
    }
  }
  /* The original is drawn first, because the loop below reuses light for the rebuilt skies. */
  Draw(5, light);

  int32_t stateBytes;
  CALL(veskSHGetSize_32f, TOP_BAND, SHModeRecurrence, &stateBytes);
  SHState_32f* state = malloc(stateBytes);
  CALL(veskSHInit_32f, state, TOP_BAND, SHModeRecurrence);

  static float coefficients[3][(TOP_BAND + 1) * (TOP_BAND + 1)];
  float* const channels[3] = {coefficients[0], coefficients[1], coefficients[2]};
  CALL(veskSHTFwd_32f_C3P3I, x, y, z, *weighted, DIRECTIONS, channels, TOP_BAND, state);

  /* Lower bands come first, so one projection serves every limit. */
  const uint32_t limits[] = {1, 2, 4, 8, TOP_BAND};
  /* Limit 2 needs the first 3 * 3 = 9 coefficients of a channel, the top band all 256. */
  for (int panel = 0; panel < 5; ++panel) {
    CALL(veskSHTInv_32f_P3C3, (const float* const*)channels, limits[panel], x, y, z, *light, DIRECTIONS, state);
    Draw(panel, light);
  }
  free(state);
  /* A row of the sheet has three bytes a pixel, so its size over 3 is the width, 900. */
  return Finish(argc > 1 ? argv[1] : "sky.png", sizeof *sheet / 3, sizeof sheet / sizeof *sheet, 3, sheet);
}
