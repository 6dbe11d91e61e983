#include "tests/support/allocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/zokcore.h"
#include "tests/support/guarded.h"

namespace vesk::test {
namespace {

AllocatorSpy* spy = nullptr;

}  // namespace

AllocatorSpy::AllocatorSpy(int allocationToFail) : failAt(allocationToFail) { spy = this; }

AllocatorSpy::~AllocatorSpy() { spy = nullptr; }

extern "C" void* zokMalloc(i32 bytes) {
  if (spy != nullptr) {
    spy->requestedBytes += bytes;
    if (spy->requests++ == spy->failAt) return nullptr;
    ++spy->liveBlocks;
  }
  // Nothing may rely on fresh memory being zero. Filling all of a tree build's large blocks would only cost time.
  constexpr i32 kMostToFill = 1 << 20;
  void* block = std::malloc(bytes);
  return block == nullptr ? nullptr : std::memset(block, kCanary, std::min(bytes, kMostToFill));
}

extern "C" void zokFree(void* block) {
  if (spy != nullptr && block != nullptr) --spy->liveBlocks;
  std::free(block);
}

}  // namespace vesk::test
