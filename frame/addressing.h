// Steps are byte counts and may be odd, so an element can lie at any address.
#pragma once

#include <cstring>
#include <type_traits>

#include "platform/types.h"

namespace vesk {

template <class T>
T* AddBytes(T* pointer, ptrdiff_t bytes) {
  using Byte = std::conditional_t<std::is_const_v<T>, const u8, u8>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(pointer) + bytes);
}

// Reads an element or a vector from an address of any alignment.
template <class T>
T Load(const void* from) {
  T value;
  std::memcpy(&value, from, sizeof value);
  return value;
}

// Writes an element or a vector to an address of any alignment.
template <class T>
void Store(void* to, T value) {
  std::memcpy(to, &value, sizeof value);
}

// An image, or one plane of a volume.
template <class T>
struct Plane {
  T* origin;
  ptrdiff_t step;  // From one row to the next, in bytes.

  T* Row(ptrdiff_t y) const { return AddBytes(origin, y * step); }
};

// Copies bit for bit, between addresses of any alignment.
template <class T>
void CopyElements(const T* from, T* to, size_t count) {
  std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), count * sizeof(T));
}

// The first address at or after `pointer` that is a multiple of `alignment`, a power of two.
template <class T>
T* AlignUp(T* pointer, size_t alignment) {
  return AddBytes(pointer, static_cast<ptrdiff_t>(-reinterpret_cast<std::uintptr_t>(pointer) & (alignment - 1)));
}

// A byte step as a count of elements, rounded down.
template <class T>
constexpr ptrdiff_t ElementStep(i32 byteStep) {
  return byteStep >> __builtin_ctz(sizeof(T));
}

}  // namespace vesk
