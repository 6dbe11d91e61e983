/* The core library: the one source of dynamic memory. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
#pragma GCC visibility push(default)

/* Returns an uninitialised block of at least `bytes` bytes, aligned for any scalar, or null. */
void* zokMalloc(int32_t bytes);

/* Releases a block from zokMalloc. Null is accepted. */
void zokFree(void* block);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif
