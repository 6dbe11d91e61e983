// Takes the core library's place in internal tests.
#pragma once

#include "platform/types.h"

namespace vesk::test {

// While one lives, it counts the calls of zokMalloc and zokFree and can make one allocation fail.
struct AllocatorSpy {
  static constexpr int kNever = -1;

  // Allocations are numbered from 0.
  explicit AllocatorSpy(int allocationToFail = kNever);
  AllocatorSpy(const AllocatorSpy&) = delete;
  ~AllocatorSpy();

  const int failAt;
  int requests = 0;
  int liveBlocks = 0;
  i64 requestedBytes = 0;
};

}  // namespace vesk::test
