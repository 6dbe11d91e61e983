/* What the examples share: timed calls and PNG output. */
#pragma once

#include <stdint.h>
#include <time.h>

#define PI 3.14159265358979f

/* Makes a library call, adds its time to the function's total, and ends the program if it fails. */
#define CALL(function, ...)                              \
  do {                                                   \
    const clock_t start = clock();                       \
    RecordCall(#function, function(__VA_ARGS__), start); \
  } while (0)

void RecordCall(const char* function, int32_t status, clock_t start);

/* Linear light to a byte for the screen. */
uint8_t ToDisplay(float light);

/* Writes the picture, and prints where it is and how long the calls took. Returns the program's exit status. */
int Finish(const char* path, int width, int height, int channels, const void* pixels);
