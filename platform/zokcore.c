/*
 * Wraps malloc and free; a size below one yields null.
 */
#include "platform/zokcore.h"

#include <stdlib.h>

void* zokMalloc(int32_t bytes) { return bytes > 0 ? malloc((size_t)bytes) : NULL; }

void zokFree(void* block) { free(block); }
