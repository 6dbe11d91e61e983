// Blocks from the core library. Nothing else in the library allocates.
#pragma once

#include <memory>

#include "platform/types.h"

namespace vesk {

// An uninitialised block of `count` elements. Null if the count is below 1, the size does not fit in 31 bits, or the
// core library has no memory.
i32* Malloc_32s(i32 count);
f64* Malloc_64f(i32 count);

// Null is accepted.
void FreeBlock(void* block);

struct BlockDeleter {
  void operator()(void* block) const { FreeBlock(block); }
};

// Owns a block, so that no failure path can leak it.
template <class T>
using Block = std::unique_ptr<T[], BlockDeleter>;

}  // namespace vesk
