// Keeps floating-point underflow from trapping, and from showing afterwards, for the length of a scope.
#pragma once

#include "platform/types.h"

namespace vesk {

// On x86 it masks the SSE underflow exception, and at the end puts that mask and the underflow flag back as they were;
// every other bit of the control and status register stays as the scope left it. Elsewhere it does nothing. The
// compiler may move arithmetic that it can see across a guard, so guard a call that it cannot see into.
class UnderflowGuard {
 public:
  UnderflowGuard() : saved_(ReadRegister()) { WriteRegister(saved_ | kMask); }
  UnderflowGuard(const UnderflowGuard&) = delete;
  ~UnderflowGuard() { WriteRegister((ReadRegister() & ~(kMask | kFlag)) | (saved_ & (kMask | kFlag))); }

 private:
  static constexpr u32 kFlag = 1 << 4;
  static constexpr u32 kMask = 1 << 11;

#ifdef __SSE__
  static u32 ReadRegister() { return __builtin_ia32_stmxcsr(); }
  static void WriteRegister(u32 bits) { __builtin_ia32_ldmxcsr(bits); }
#else
  static u32 ReadRegister() { return 0; }
  static void WriteRegister(u32 /*bits*/) {}
#endif

  u32 saved_;
};

}  // namespace vesk
