// Gigabytes of addresses, of which only the pages that a test touches take memory. For offsets beyond 32 bits.
#pragma once

#if defined(__linux__) && __SIZEOF_POINTER__ == 8
#define VESK_HAS_SPARSE_MEMORY 1

#include <sys/mman.h>

#include <new>

#include "platform/types.h"

namespace vesk::test {

// Every byte starts as zero.
class SparseBytes {
 public:
  explicit SparseBytes(size_t size)
      : size_(size),
        mapping_(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {
    if (mapping_ == MAP_FAILED) throw std::bad_alloc();
  }
  SparseBytes(const SparseBytes&) = delete;
  ~SparseBytes() { munmap(mapping_, size_); }

  u8* data() const { return static_cast<u8*>(mapping_); }

 private:
  size_t size_;
  void* mapping_;
};

}  // namespace vesk::test

#endif
