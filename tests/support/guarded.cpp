/*
 * Puts a buffer in open pages between two closed ones, fills the open part with the canary and
 * later looks for changes around the buffer. The constructor and Intact() derive the same bounds
 * from the page size and the length kept in the deleter.
 */
#include "tests/support/guarded.h"

#include <cstring>
#include <new>

#include "frame/checked.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vesk::test {
namespace {

#ifdef _WIN32
size_t PageSize() { return 4096; }
void* Reserve(size_t length) { return VirtualAlloc(nullptr, length, MEM_RESERVE, PAGE_NOACCESS); }
bool Open(void* start, size_t length) { return VirtualAlloc(start, length, MEM_COMMIT, PAGE_READWRITE) != nullptr; }
// MEM_RELEASE takes a length of 0 and frees the whole reservation.
void Release(void* start, size_t) { VirtualFree(start, 0, MEM_RELEASE); }
#else
size_t PageSize() { return sysconf(_SC_PAGESIZE); }
void* Reserve(size_t length) {
  void* start = mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap does not report failure as null, which the constructor tests for.
  return start == MAP_FAILED ? nullptr : start;
}
bool Open(void* start, size_t length) { return mprotect(start, length, PROT_READ | PROT_WRITE) == 0; }
void Release(void* start, size_t length) { munmap(start, length); }
#endif

}  // namespace

GuardedBytes::GuardedBytes(size_t size, Flush flush, size_t offset) : size_(size) {
  const size_t page = PageSize();
  // The added byte keeps one page open even for size 0.
  const size_t open = RoundUp(offset + size + 1, page);
  const size_t length = open + 2 * page;
  // Owned before Open(), so that a throw releases the range.
  mapping_ = {static_cast<u8*>(Reserve(length)), Unmap{length}};
  if (!mapping_ || !Open(&mapping_[page], open)) throw std::bad_alloc();
  std::memset(&mapping_[page], kCanary, open);
  data_ = &mapping_[page] + (flush == Flush::kStart ? offset : open - size);
}

bool GuardedBytes::Intact() const {
  const size_t page = PageSize();
  return IsCanary(&mapping_[page], data_) && IsCanary(data_ + size_, &mapping_[mapping_.get_deleter().length - page]);
}

void GuardedBytes::Unmap::operator()(u8* mapping) const { Release(mapping, length); }

}  // namespace vesk::test
