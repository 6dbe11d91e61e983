// Buffers of exactly the promised size, between pages that fault when touched.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/types.h"

namespace vesk::test {

// Fresh buffers and the slack around them hold this byte.
constexpr u8 kCanary = 0xA5;

// Which end of a buffer touches its guard page. The other end has slack, where a stray write shows in Intact().
enum class Flush { kEnd, kStart };

class GuardedBytes {
 public:
  // With Flush::kStart the buffer begins `offset` bytes into its page, which sets its alignment.
  explicit GuardedBytes(size_t size, Flush flush = Flush::kEnd, size_t offset = 0);

  u8* data() const { return data_; }
  size_t size() const { return size_; }

  // Whether the slack still holds the canary.
  bool Intact() const;

 private:
  struct Unmap {
    size_t length;
    void operator()(u8* mapping) const;
  };

  std::unique_ptr<u8[], Unmap> mapping_;
  u8* data_;
  size_t size_;
};

template <class T>
class Guarded {
 public:
  explicit Guarded(size_t count, Flush flush = Flush::kEnd) : bytes_(count * sizeof(T), flush) {}
  explicit Guarded(const std::vector<T>& values, Flush flush = Flush::kEnd) : Guarded(values.size(), flush) {
    std::copy(values.begin(), values.end(), begin());
  }

  T* data() const { return reinterpret_cast<T*>(bytes_.data()); }
  size_t size() const { return bytes_.size() / sizeof(T); }
  T* begin() const { return data(); }
  T* end() const { return data() + size(); }
  T& operator[](size_t i) const { return data()[i]; }

  std::vector<T> Values() const { return {begin(), end()}; }
  bool Intact() const { return bytes_.Intact(); }

 private:
  GuardedBytes bytes_;
};

inline bool IsCanary(const void* first, const void* last) {
  return std::all_of(static_cast<const u8*>(first), static_cast<const u8*>(last), [](u8 b) { return b == kCanary; });
}

}  // namespace vesk::test
