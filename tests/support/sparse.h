// Gigabytes of addresses, of which only the pages that a test touches take memory. For offsets beyond 32 bits.
#pragma once

#if defined(__linux__) && __SIZEOF_POINTER__ == 8
#define VESK_HAS_SPARSE_MEMORY 1

#include <sys/mman.h>
#include <unistd.h>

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

  // Makes most of the first `size` bytes share one window of memory, so that all of them can be written.
  void Fold(size_t size) const {
    constexpr size_t kWindow = 8 << 20;
    const int file = memfd_create("window", 0);
    bool mapped = ftruncate(file, kWindow) == 0;
    for (size_t at = 0; mapped && at + kWindow <= size; at += kWindow) {
      mapped = mmap(data() + at, kWindow, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED | MAP_POPULATE, file, 0) !=
               MAP_FAILED;
    }
    close(file);
    if (!mapped) throw std::bad_alloc();
  }

 private:
  size_t size_;
  void* mapping_;
};

}  // namespace vesk::test

#endif
