/*
 * Keeps a total of calls and clock ticks per function name in one table, which RecordCall fills
 * and Finish prints after writing the PNG.
 */
#include "support.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

static struct Total {
  const char* function;
  int calls;
  clock_t ticks;
} totals[64];

void RecordCall(const char* function, int32_t status, clock_t start) {
  const clock_t ticks = clock() - start;
  if (status < 0) {
    fprintf(stderr, "%s returned %d\n", function, (int)status);
    exit(EXIT_FAILURE);
  }
  /* A new name stops at the first entry still zeroed, so the same sum starts or extends a total. */
  struct Total* total = totals;
  while (total->function && strcmp(total->function, function) != 0) ++total;
  *total = (struct Total){function, total->calls + 1, total->ticks + ticks};
}

/* A NaN becomes 0 in fmaxf, and adding 0.5 rounds: light 0.5 gives 186.08, stored as 186. */
uint8_t ToDisplay(float light) { return (uint8_t)(255 * powf(fminf(fmaxf(light, 0), 1), 1 / 2.2f) + 0.5f); }

int Finish(const char* path, int width, int height, int channels, const void* pixels) {
  if (!stbi_write_png(path, width, height, channels, pixels, width * channels)) {
    perror(path);
    return EXIT_FAILURE;
  }
  printf("\n%s\n", path);
  for (const struct Total* total = totals; total->function; ++total) {
    printf("  %-28s %9.2f ms in %d call%s\n", total->function, 1e3 * (double)total->ticks / CLOCKS_PER_SEC,
           total->calls, total->calls == 1 ? "" : "s");
  }
  return EXIT_SUCCESS;
}
