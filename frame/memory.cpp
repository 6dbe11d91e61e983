/*
 * Both allocators share a template that checks the byte size before asking the core library.
 */
#include "frame/memory.h"

#include "frame/checked.h"
#include "platform/zokcore.h"

namespace vesk {
namespace {

template <class T>
T* Malloc(i32 count) {
  if (count < 1) return nullptr;
  // 268435455 doubles take 2147483640 bytes and fit; one more gives null.
  const CheckedSize bytes = ByteSize<T>(count);
  return bytes.Fits() ? static_cast<T*>(zokMalloc(bytes.Value())) : nullptr;
}

}  // namespace

i32* Malloc_32s(i32 count) { return Malloc<i32>(count); }

f64* Malloc_64f(i32 count) { return Malloc<f64>(count); }

void FreeBlock(void* block) { zokFree(block); }

}  // namespace vesk
